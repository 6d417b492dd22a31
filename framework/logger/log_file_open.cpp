#include "framework/logger/log_file_open.h"

#include "framework/logger/debug_string_stream.h"
#include "framework/logger/ofile_stream.h"
#include "framework/logger/ostd_stream.h"

#include <boost/filesystem/operations.hpp>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace framework::logger {
namespace {

namespace fs = boost::filesystem;

// Backups of one second beyond this many are refused, and the file is kept and appended to.
constexpr unsigned kMaxBackupSuffix = 9999;

bool isConsoleSetting(const std::string& file) {
    return file.empty() || file == "STDOUT" || file == "DBGVIEW";
}

// Moves `file` to `target`, or, when that name is taken (two starts within one second), to the
// first free name with "_1", "_2", ... before its ".log": every backup is kept. The rename
// itself refuses a taken name, so two programs starting at once cannot both take one.
bool moveToFreeName(const std::string& file, const std::string& target) {
    const std::string stem = target.substr(0, target.size() - std::strlen(kLogExtension));
    for (unsigned n = 0; n <= kMaxBackupSuffix; ++n) {
        const std::string name = n == 0 ? target : stem + "_" + std::to_string(n) + kLogExtension;
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
            return true;
        }
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return false;
        // A file system without the no-replace rename: test, then rename.
        boost::system::error_code ec;
        if (fs::exists(name, ec) || ec) continue;
        fs::rename(file, name, ec);
        return !ec;
    }
    return false;
}

// Moves the previous file out of the way. False when it is still in place because a step
// failed (folder not created, stale backup not removed, rename refused).
bool backUp(const std::string& file, const std::string& stamp) {
    boost::system::error_code ec;
    // An empty file holds nothing of the previous run: it is opened anew where it is, and the
    // backups are not filled with empty files, one per start.
    if (fs::is_regular_file(file, ec) && fs::file_size(file, ec) == 0 && !ec) return true;
    const BackupPlan plan = backupPlan(file, stamp);
    if (plan.withParents) {
        fs::create_directories(plan.folder, ec);
    } else if (!fs::exists(plan.folder, ec)) {
        fs::create_directory(plan.folder, ec);
    }
    const bool present = fs::exists(file, ec);
    if (ec) return false;
    if (!present) return true;
    return moveToFreeName(file, plan.target);
}

void openFileStream(LogStreamEntry& entry, std::time_t now, bool keepOld) {
    // The old stream closes its file before the file is moved away.
    entry.stream.reset();
    // Written back into the setting, so every later roll uses the same folder.
    entry.file = expandLogPrefix(entry.file);

    // When the backup fails the previous lines stay where they are and the new ones follow
    // them; writing over them would leave a file that mixes two runs.
    if (!keepOld && !entry.nbak && !backUp(entry.file, backupStamp(now))) keepOld = true;

    auto stream = std::make_unique<OFileStream>();
    const char* path = entry.file.c_str();
    if (keepOld) {
        // Appending mode: every line lands at the end of the file even when other programs
        // append to it too.
        stream->open(path, "a");
    } else {
        stream->open(path, "w+");
    }
    entry.stream = std::move(stream);
}

}  // namespace

void attachStream(LogStreamEntry& entry, std::time_t now) {
    if (isConsoleSetting(entry.file)) {
        if (entry.file == "DBGVIEW") {
            entry.stream = std::make_unique<DebugStringStream>();
        } else {
            entry.stream = std::make_unique<OStdStream>();
        }
        entry.daily = false;
        entry.roll = false;
        entry.size = 0;
        return;
    }
    // Attaching an entry that has a stream already is a roll: the old content is not kept.
    openFileStream(entry, now, entry.append && !entry.stream);
}

void reopenStream(LogStreamEntry& entry, std::time_t now) {
    if (isConsoleSetting(entry.file)) return;
    openFileStream(entry, now, false);
}

std::string tempFolder() {
    const char* dir = std::getenv("TMPDIR");
    std::string folder = dir && *dir ? dir : "/tmp/";
    if (folder.back() != '/') folder += '/';
    return folder;
}

std::string expandLogPrefix(const std::string& file) {
    if (file.compare(0, 4, "$LOG") != 0) return file;
    return tempFolder() + file.substr(4);
}

std::string backupStamp(std::time_t now) {
    std::tm local{};
    char text[64] = {};
    if (localtime_r(&now, &local)) std::strftime(text, sizeof text, kBackupStampFormat, &local);
    return text;
}

BackupPlan backupPlan(const std::string& file, const std::string& stamp) {
    auto sep = file.rfind('/');
    if (sep == std::string::npos) sep = file.rfind('\\');
    const auto dot = file.find(kLogExtension);

    if (sep == std::string::npos) {
        const std::string folder = kBackupFolder;
        return {folder, false, folder + "/" + file.substr(0, dot) + stamp + kLogExtension};
    }
    const std::string folder = file.substr(0, sep) + "/" + kBackupFolder;
    // The name keeps its separator, so a '\' setting gives "dir/log_bak\name".
    const std::string name =
        dot != std::string::npos && dot > sep ? file.substr(sep, dot - sep) : file.substr(sep);
    return {folder, true, folder + name + stamp + kLogExtension};
}

}  // namespace framework::logger
