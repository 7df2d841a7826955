// The toolkit's remembered state back to what the program starts with.
#pragma once

namespace merak {

// Window stack and colours, key state and keyboard playback, menu positions, the help window.
void resetUiState();

}  // namespace merak
