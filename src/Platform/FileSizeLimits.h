#pragma once

#include <QtGlobal>

// The largest files the program reads from places the user names (opened,
// imported, pasted or dropped files). A bigger file is refused from its
// size alone, before a byte of it is read.
namespace FileSizeLimits {

// A Markdown or text file that becomes a note. The editor, the renderer
// and each save handle the whole text at once: a 1 MB note stays quick,
// while a 50 MB one takes about ten seconds and two gigabytes per save.
// Five megabytes is several books of prose and keeps a save near a second.
inline constexpr qint64 maxTextFileBytes = 5 * 1024 * 1024;
inline constexpr int maxTextFileMegabytes = int(maxTextFileBytes / (1024 * 1024));

// An image file copied into the store as an attachment (imported with a
// note, pasted or dropped into the editor).
inline constexpr qint64 maxImageFileBytes = 50 * 1024 * 1024;

} // namespace FileSizeLimits
