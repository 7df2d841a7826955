// Recording every key with its moment into a keyboard file, and playing such a file back as an
// unattended demonstration. Playback drives the whole program, deleting files included: the
// viewer's consent is the start window, which a person must be able to see.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/keys.h"

namespace merak {

inline const std::string kDefaultKeyboardFile = "KEYBOARD.DEM";
inline const std::string kDefaultAccessWord = "tilvomek";

// The word parameter 4 must equal for a recording (kDefaultAccessWord until set).
void setRecordingAccessWord(const std::string& word);
const std::string& recordingAccessWord();
// Takes the word from the first line of a file that belongs to the user and that nobody else
// may read or write (so the word need not stand in a script or a shell history). Returns an
// error text, or "" when the word was taken.
std::string loadRecordingAccessWord(const std::string& path);

// Parameters 2..4 of the command line (args[1..3]); nothing without at least two parameters.
void startKeyboardPlayback(const std::vector<std::string>& args);

// kKeysTyped normal; kKeysRecorded record into fileName (created or emptied, readable by the
// owner only); kKeysPlayedBack play fileName back (a file that cannot be opened ends the program
// with code 0); kCloseKeyboardFile close the file.
constexpr int kCloseKeyboardFile = 3;
void setKeyboardMode(int mode, const std::string& fileName);
void closeKeyboardFile();

// The time counter of recordings, in 1/32768 s.
uint32_t recordingTime();

// The keyboard layer's side.
void recordKey(uint8_t code);
bool playbackKeyDue();
uint8_t nextPlaybackKey();

}  // namespace merak
