// The exclusively created temporary beside a destination and its rename into place.
#include "platform/OutputFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// Each try draws a fresh random name, and only an EEXIST clash leads to another try, so 16 clashes
// in a row end open with that error.
constexpr int kAttempts = 16;

// ".tv" and 16 random letters: short enough beside any name the file system accepts, and not guessable.
std::string random_name()
{
    // Each of the 16 random bytes picks one of these 36 symbols by its remainder, e.g. byte 200
    // gives 200 % 36 = 20, which is 'u'.
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char r[16];
    size_t got = 0;
    while (got < sizeof r) {
        const ssize_t n = getrandom(r + got, sizeof r - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    std::string name = ".tv";
    for (unsigned char c : r)
        name += kLetters[c % (sizeof kLetters - 1)];
    return name + ".tmp";
}

std::string errno_text(int e) { return std::strerror(e); }

} // namespace

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(const std::filesystem::path& dest, std::string& error, bool replace)
{
    // Reopening first drops any temporary file and folder descriptor left from an earlier open.
    discard();
    replace_ = replace;
    dest_name_ = dest.filename().native();
    // "." and ".." name the folder itself, not a file that a rename could create.
    if (dest_name_.empty() || dest_name_ == "." || dest_name_ == "..") {
        error = "not a file name";
        return false;
    }
    // A bare "out.png" has no parent, so the temporary file goes in the working folder. It stays
    // beside dest so the final rename never leaves its file system.
    const std::filesystem::path folder = dest.has_parent_path() ? dest.parent_path() : std::filesystem::path(".");
    // Every later create, rename and unlink works relative to this descriptor, so all of them act
    // on the same folder.
    dir_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_ < 0) {
        error = errno_text(errno);
        return false;
    }
    for (int i = 0; i < kAttempts; ++i) {
        std::string name = random_name();
        // The lock spans both the create and the cleanup's registration. This way a signal's
        // cleanup pass never meets a created file whose removal is not yet registered.
        const auto hold = termination_lock();
        fd_ = ::openat(dir_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            temp_name_ = std::move(name);
            // The cleanup calls discard_locked because end() already holds the registry lock when
            // it runs cleanups.
            cleanup_.set([this] { discard_locked(); });
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    // errno is EEXIST after the last clash, or the error of the openat that failed.
    error = errno_text(errno);
    ::close(dir_);
    dir_ = -1;
    return false;
}

bool OutputFile::write(const void* data, size_t size, std::string& error)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 bytes for a nonzero size is reported as a full disk.
            error = errno_text(n < 0 ? errno : ENOSPC);
            return false;
        }
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool OutputFile::commit(std::string& error)
{
    if (fd_ < 0) {
        error = "not open";
        return false;
    }
    // Close reports delayed write errors (a full disk on some file systems).
    const int closed = ::close(fd_);
    // Reset at once, so the discard below does not close the descriptor a second time.
    fd_ = -1;
    if (closed != 0) {
        error = errno_text(errno);
        discard();
        return false;
    }
    // With the lock held, a signal's cleanup runs either before the rename or after it is
    // unregistered below. It never unlinks a name that has already moved.
    const auto hold = termination_lock();
    int rc = replace_ ? ::renameat(dir_, temp_name_.c_str(), dir_, dest_name_.c_str())
                      : ::renameat2(dir_, temp_name_.c_str(), dir_, dest_name_.c_str(), RENAME_NOREPLACE);
    // EINVAL or ENOSYS here means the rename has no no-replace mode on this system or file system.
    if (rc != 0 && !replace_ && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without no-replace renames: a hard link fails the same way on an existing name.
        rc = ::linkat(dir_, temp_name_.c_str(), dir_, dest_name_.c_str(), 0);
        if (rc == 0) {
            ::unlinkat(dir_, temp_name_.c_str(), 0);
        } else if (errno == EPERM || errno == EOPNOTSUPP) {
            // Nor hard links (FAT): look, then rename.
            struct stat st { };
            // Anything already at dest, even a dangling symlink, counts as taken.
            if (::fstatat(dir_, dest_name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                errno = EEXIST;
            else
                rc = ::renameat(dir_, temp_name_.c_str(), dir_, dest_name_.c_str());
        }
    }
    if (rc != 0) {
        error = errno == EEXIST ? std::string("a file of that name appeared meanwhile") : errno_text(errno);
        discard();
        return false;
    }
    // The temporary name is gone now, so no later discard tries to unlink it.
    temp_name_.clear();
    ::close(dir_);
    dir_ = -1;
    cleanup_.clear();
    return true;
}

void OutputFile::discard()
{
    const auto hold = termination_lock();
    // Unregistered first, so the signal cleanup cannot run a second time on a state that is
    // already discarded.
    cleanup_.clear();
    discard_locked();
}

void OutputFile::discard_locked()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (dir_ >= 0) {
        if (!temp_name_.empty())
            ::unlinkat(dir_, temp_name_.c_str(), 0);
        ::close(dir_);
    }
    dir_ = -1;
    temp_name_.clear();
}

} // namespace platform
