// What the applicant typed: answers 1 to 15 (answer n is answers[n - 1]).
#pragma once

#include "common/counted_string.h"

inline constexpr int answer_count = 15;
inline constexpr int redo_answer = 7;

extern counted_string answers[answer_count];

inline counted_string& answer(int number)
{
    return answers[number - 1];
}
