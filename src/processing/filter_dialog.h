// The digital filter menu: the settings panel and its form, the menu of operations with its
// three submenus, the progress window and the messages of the operations.
#pragma once

#include <cstdint>
#include <string>

namespace merak {

// The whole menu for a channel and the block boundaries (inclusive).
void runFilterMenu(int channel, int32_t left, int32_t right);

// The items of the menu and its submenus, as the pick lists slice them.
extern const std::string kFilterMenuItems;
extern const std::string kButterworthItems;
extern const std::string kSummationItems;
extern const std::string kDecimationItems;

// The settings panel rows 1..7 (from row 5 of the information window) for a sample rate.
std::string filterPanelRow(int row, double fs);

// The checks of the form's typed rows (1 frequency, 2 band width, 3 order, 4 outlier width,
// 5 summation width) against fs: an empty string when accepted (the setting changed), else
// the message for the error box.
std::string applyFilterFormEntry(int row, const std::string& text, double fs);

}  // namespace merak
