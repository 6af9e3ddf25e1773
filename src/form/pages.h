// The two pages: the form on page 0, the essay on page 1.
#pragma once

// Blanks the screen, draws both pages' fixed texts behind a black palette and fades them in.
void draw_pages();
// Answers 1 to 7 from the fields of page 0.
void read_form();
// Answers 8 to 15 from the eight bracketed lines of page 1.
void read_essay();
