// The disk menu's dialogs for the exchange formats: CSV and WAV export of the whole record or
// the block, of every channel or one, and import of either form.
#pragma once

namespace merak {

void formatExportDialog();
// 0 after a successful import (the disk menu then closes), -1 when left, else the I/O result.
int formatImportDialog();

}  // namespace merak
