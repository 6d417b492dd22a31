#include "framework/logger/log_file_open.h"

#include "framework/logger/debug_string_stream.h"
#include "framework/logger/ofile_stream.h"
#include "framework/logger/ostd_stream.h"

#include <boost/filesystem/operations.hpp>

#include <cstdio>
#include <cstdlib>

namespace framework::logger {
namespace {

namespace fs = boost::filesystem;

bool isConsoleSetting(const std::string& file) {
    return file.empty() || file == "STDOUT" || file == "DBGVIEW";
}

// Moves the previous file out of the way. False when it is still in place because a step
// failed (folder not created, stale backup not removed, rename refused).
bool backUp(const std::string& file, const std::string& stamp) {
    const BackupPlan plan = backupPlan(file, stamp);
    boost::system::error_code ec;
    if (plan.withParents) {
        fs::create_directories(plan.folder, ec);
    } else if (!fs::exists(plan.folder, ec)) {
        fs::create_directory(plan.folder, ec);
    }
    const bool present = fs::exists(file, ec);
    if (ec) return false;
    if (!present) return true;
    // Two starts within one second give the same target; the later backup replaces it.
    if (fs::exists(plan.target, ec)) fs::remove(plan.target, ec);
    fs::rename(file, plan.target, ec);
    return !ec;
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
        if (stream->open(path, "r+") == 0) stream->open(path, "w+");
        if (stream->isOpen()) stream->seek(0, SEEK_END);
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
