// Placeholder until the card is built: a card that is there but silent.
#include "sim/adlib.h"

namespace sim {

AdlibCard::AdlibCard(const Clock& clock) : clock_(clock) {}
AdlibCard::~AdlibCard() = default;
std::uint8_t AdlibCard::read_port(std::uint16_t) { return 0x06; }
void AdlibCard::write_port(std::uint16_t, std::uint8_t) {}

}  // namespace sim
