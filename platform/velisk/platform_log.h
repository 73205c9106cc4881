// The log of the platform's own parts (the system filters and their libraries): an entry names
// the filter and the cause of its failure. Entries go to the process log, the first log object
// that Velisk_Create made and that is still alive (and from there to a host's attached log); a
// test may put a log of its own in its place. Without a log, errors go to standard error.
#pragma once
#include <string>

struct ILog;

// Writes one entry: level 0 a trace, 2 an error; file names the platform's source file.
void Platform_Log(int level, const std::string& text, const char* file, int line);

// Replaces the platform's log (NULL: none) and returns the one it replaces.
ILog* Platform_SetLog(ILog* log);
// Velisk's part: a new log object becomes the platform's log when there is none, and a log
// object that ends stops being it.
void Platform_AdoptLog(ILog* log);
void Platform_DropLog(ILog* log);

// The text of an errno value ("No such file or directory").
std::string Platform_ErrnoText(int err);
