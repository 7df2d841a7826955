#include "ui/menu_positions.h"

namespace merak {

MenuPositions menuPositions;

}  // namespace merak
