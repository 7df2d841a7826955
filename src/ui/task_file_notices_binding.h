// The task files' notices shown by the toolkit: boxes and the report line in the current window.
#pragma once

namespace merak {

void bindTaskFileNotices();

}  // namespace merak
