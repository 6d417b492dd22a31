#pragma once
// Creating an entry's stream from its file setting, and the handling of log files: "$LOG"
// expansion, the backup of the previous file into "log_bak" and the daily start of a new file.

#include "framework/logger/log_stream_entry.h"

#include <ctime>
#include <string>

namespace framework::logger {

inline constexpr const char* kBackupFolder = "log_bak";
inline constexpr const char* kBackupStampFormat = "_%Y%m%d_%H%M%S";
inline constexpr const char* kLogExtension = ".log";

// Creates the entry's stream: "", "STDOUT" and "DBGVIEW" never roll; anything else is a file,
// opened (with backup) as of local time `now`. Never fails: a file that cannot be opened gives
// a stream that drops its records.
void attachStream(LogStreamEntry& entry, std::time_t now);

// The daily roll of a file stream: the file of the past day is backed up (unless nbak is set)
// and a new file is started.
void reopenStream(LogStreamEntry& entry, std::time_t now);

// The system's temporary folder, always ending with '/': $TMPDIR when set, else "/tmp/".
std::string tempFolder();

// `file` with a leading "$LOG" replaced by the temporary folder.
std::string expandLogPrefix(const std::string& file);

// `now` in local time as "_%Y%m%d_%H%M%S".
std::string backupStamp(std::time_t now);

struct BackupPlan {
    std::string folder;  // the backup folder to create
    bool withParents;    // create the folders above it too (a file setting with a separator)
    std::string target;  // where the previous file goes
};

// Where the previous file of `file` goes for the given stamp. A file setting with a '/' (else a
// '\') keeps its backups in "log_bak" beside the file; one without in "log_bak" of the current
// folder. The name runs up to the first ".log" and always ends in the stamp and ".log".
BackupPlan backupPlan(const std::string& file, const std::string& stamp);

}  // namespace framework::logger
