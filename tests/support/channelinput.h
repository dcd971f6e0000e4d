#pragma once

class QComboBox;
class QSlider;

// User input on the channel page's controls, as a user gives it.
namespace ChannelInput {

// Presses and releases on the handle: the slider takes the focus, its value stays.
void clickSliderHandle(QSlider* slider);

// Clicks the entry of a row in the combo box's open list. The list ignores a
// release that follows its opening too closely, so this waits that long first.
bool clickListEntry(QComboBox* box, int row);

// Opens the list with F4, walks to the row with the arrow keys and takes it with Return.
bool chooseListEntryByKeys(QComboBox* box, int row);

} // namespace ChannelInput
