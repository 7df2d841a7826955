// The excitation's remembered state back to what the program starts with.
#pragma once

namespace merak {

void resetExcitationState();

}  // namespace merak
