/*
 * Wraps SQLite's default file layer in a counting layer and replaces the process's rename,
 * renameat2, link and unlink, so that each write, truncation and sync of a SQLite file and each of
 * those file-system calls is reported to step() before it takes place. install() must run before
 * any connection opens. arm() clears the step list and sets the kill number, step() appends a name
 * and sends SIGKILL to this process when the list reaches that number, and disarm() stops
 * counting. All of this state lives in file-scope globals without locking.
 */
#include "CrashPoints.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace kirn::test::crash {
namespace {

// While false, step() neither names nor counts anything, so steps before arm() or after disarm()
// never kill.
bool g_armed = false;
// Counted from 1; 0 never matches, because the list holds at least one entry after an append.
int g_killAt = 0;
// Step names in the order they happened; arm() empties it and steps() returns a copy.
QStringList g_steps;

// --- A file layer over SQLite's own that counts every change to a file before passing it on.

sqlite3_vfs *g_base = nullptr;
// SQLite keeps the pointer passed to sqlite3_vfs_register, so this must outlive every connection;
// static storage gives it that.
sqlite3_vfs g_counting;

// Layout of the szOsFile bytes SQLite allocates for each open file: this struct, then the base
// layer's file. `file` must stay the first member so a sqlite3_file pointer can be cast to this
// struct.
struct CountingFile
{
    sqlite3_file file;       // our methods
    sqlite3_file *base;      // the base layer's file, allocated right behind this struct
    // Allocated with new[] in countingOpen and released with delete[] in fileClose.
    const char *name;        // the file's base name, for the step names
};

// Valid only for files opened by countingOpen, because it relies on the struct layout.
sqlite3_file *baseOf(sqlite3_file *file)
{
    return reinterpret_cast<CountingFile *>(file)->base;
}

QString nameOf(sqlite3_file *file)
{
    return QString::fromUtf8(reinterpret_cast<CountingFile *>(file)->name);
}

// Closes the base file only if the base open set its methods, then frees the name. Closing is not
// counted as a step.
int fileClose(sqlite3_file *file)
{
    sqlite3_file *base = baseOf(file);
    const int rc = base->pMethods ? base->pMethods->xClose(base) : SQLITE_OK;
    delete[] reinterpret_cast<CountingFile *>(file)->name;
    return rc;
}
// Reads change nothing outside the process, so they are passed on without a step.
int fileRead(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    return baseOf(file)->pMethods->xRead(baseOf(file), buffer, amount, offset);
}
int fileWrite(sqlite3_file *file, const void *buffer, int amount, sqlite3_int64 offset)
{
    // The step comes before the base write, so a kill at this step leaves the write undone. The
    // offset tells apart repeated writes to one file, as in "write x.db at 4096".
    step(QStringLiteral("write %1 at %2").arg(nameOf(file)).arg(offset));
    return baseOf(file)->pMethods->xWrite(baseOf(file), buffer, amount, offset);
}
int fileTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    // As with writes, a kill here leaves the file at its old size.
    step(QStringLiteral("truncate %1 to %2").arg(nameOf(file)).arg(size));
    return baseOf(file)->pMethods->xTruncate(baseOf(file), size);
}
// A kill loses nothing the process handed to the operating system, so the sync is a step where
// the process may die but need not wait for the disk.
int fileSync(sqlite3_file *file, int)
{
    // The sync is counted but not passed on, so a kill can land between a write and what the
    // caller does after syncing.
    step(QStringLiteral("sync %1").arg(nameOf(file)));
    return SQLITE_OK;
}
int fileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    return baseOf(file)->pMethods->xFileSize(baseOf(file), size);
}
// Locks are forwarded unchanged, so the layer does not alter how connections contend.
int fileLock(sqlite3_file *file, int lock)
{
    return baseOf(file)->pMethods->xLock(baseOf(file), lock);
}
int fileUnlock(sqlite3_file *file, int lock)
{
    return baseOf(file)->pMethods->xUnlock(baseOf(file), lock);
}
int fileCheckReservedLock(sqlite3_file *file, int *out)
{
    return baseOf(file)->pMethods->xCheckReservedLock(baseOf(file), out);
}
int fileControl(sqlite3_file *file, int op, void *arg)
{
    return baseOf(file)->pMethods->xFileControl(baseOf(file), op, arg);
}
int fileSectorSize(sqlite3_file *file)
{
    return baseOf(file)->pMethods->xSectorSize(baseOf(file));
}
int fileDeviceCharacteristics(sqlite3_file *file)
{
    return baseOf(file)->pMethods->xDeviceCharacteristics(baseOf(file));
}
// Shared-memory methods are forwarded uncounted; changes to a mapped region go through memory, not
// through xWrite.
int fileShmMap(sqlite3_file *file, int page, int size, int extend, void volatile **out)
{
    return baseOf(file)->pMethods->xShmMap(baseOf(file), page, size, extend, out);
}
int fileShmLock(sqlite3_file *file, int offset, int n, int flags)
{
    return baseOf(file)->pMethods->xShmLock(baseOf(file), offset, n, flags);
}
void fileShmBarrier(sqlite3_file *file)
{
    baseOf(file)->pMethods->xShmBarrier(baseOf(file));
}
int fileShmUnmap(sqlite3_file *file, int deleteFlag)
{
    return baseOf(file)->pMethods->xShmUnmap(baseOf(file), deleteFlag);
}
int fileFetch(sqlite3_file *file, sqlite3_int64 offset, int amount, void **out)
{
    return baseOf(file)->pMethods->xFetch(baseOf(file), offset, amount, out);
}
int fileUnfetch(sqlite3_file *file, sqlite3_int64 offset, void *page)
{
    return baseOf(file)->pMethods->xUnfetch(baseOf(file), offset, page);
}

// Version 3 lets SQLite call the shared-memory and fetch members as well.
const sqlite3_io_methods CountingMethods = {
    3,
    fileClose, fileRead, fileWrite, fileTruncate, fileSync, fileSize, fileLock, fileUnlock,
    fileCheckReservedLock, fileControl, fileSectorSize, fileDeviceCharacteristics,
    fileShmMap, fileShmLock, fileShmBarrier, fileShmUnmap, fileFetch, fileUnfetch,
};

// Places the base file just behind the struct, copies the base name for step names, and opens
// through the base layer.
int countingOpen(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *counting = reinterpret_cast<CountingFile *>(file);
    // One struct past `counting` is where install() reserved room for the base file, since
    // szOsFile is the sum of both sizes.
    counting->base = reinterpret_cast<sqlite3_file *>(counting + 1);
    // A path such as "/tmp/d/x.db-journal" becomes "x.db-journal"; a null name, which SQLite
    // passes for temporary files, becomes "temporary".
    const QByteArray base = name ? QFileInfo(QString::fromUtf8(name)).fileName().toUtf8() : QByteArray("temporary");
    auto *copy = new char[base.size() + 1];
    std::memcpy(copy, base.constData(), base.size() + 1);
    counting->name = copy;
    const int rc = g_base->xOpen(g_base, name, counting->base, flags, outFlags);
    // The base layer's methods decide which of ours may be called.
    counting->file.pMethods = counting->base->pMethods ? &CountingMethods : nullptr;
    // SQLite does not call xClose on a file whose pMethods is null, so fileClose will never free
    // the name and it is freed here.
    if (!counting->file.pMethods) {
        delete[] copy;
        counting->name = nullptr;
    }
    return rc;
}

// Deleting a journal goes through unlink(), which is counted below.
int countingDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    return g_base->xDelete(g_base, name, syncDir);
}
int countingAccess(sqlite3_vfs *, const char *name, int flags, int *out)
{
    return g_base->xAccess(g_base, name, flags, out);
}
int countingFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return g_base->xFullPathname(g_base, name, size, out);
}
void *countingDlOpen(sqlite3_vfs *, const char *name) { return g_base->xDlOpen(g_base, name); }
void countingDlError(sqlite3_vfs *, int size, char *out) { g_base->xDlError(g_base, size, out); }
void (*countingDlSym(sqlite3_vfs *, void *handle, const char *symbol))(void)
{
    return g_base->xDlSym(g_base, handle, symbol);
}
void countingDlClose(sqlite3_vfs *, void *handle) { g_base->xDlClose(g_base, handle); }
int countingRandomness(sqlite3_vfs *, int size, char *out) { return g_base->xRandomness(g_base, size, out); }
int countingSleep(sqlite3_vfs *, int microseconds) { return g_base->xSleep(g_base, microseconds); }
int countingCurrentTime(sqlite3_vfs *, double *out) { return g_base->xCurrentTime(g_base, out); }
int countingGetLastError(sqlite3_vfs *, int size, char *out) { return g_base->xGetLastError(g_base, size, out); }
int countingCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out) { return g_base->xCurrentTimeInt64(g_base, out); }

// --- The file-system calls of the program's own file handling (restore swaps files).

template <typename Function>
Function next(const char *name)
{
    // RTLD_NEXT finds the next definition after this executable in lookup order, so the
    // replacements below reach the C library's function instead of calling themselves.
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

QString baseName(const char *path)
{
    // A null path gives an empty name. Paths are decoded as local 8-bit text, as file-system paths
    // are.
    return path ? QFileInfo(QString::fromLocal8Bit(path)).fileName() : QString();
}

} // namespace

// Returns false, leaving SQLite's default unchanged, when there is no default layer or it is older
// than version 2, because this layer declares version 2 and forwards xCurrentTimeInt64.
bool install()
{
    g_base = sqlite3_vfs_find(nullptr);
    if (!g_base || g_base->iVersion < 2)
        return false;
    // Zeroes the struct so every member not set below is null, in keeping with iVersion 2.
    g_counting = sqlite3_vfs{};
    g_counting.iVersion = 2;
    g_counting.szOsFile = static_cast<int>(sizeof(CountingFile)) + g_base->szOsFile;
    g_counting.mxPathname = g_base->mxPathname;
    // The second argument 1 makes this the default, so connections opened afterwards without a
    // layer name use it; connections opened earlier keep the old one.
    g_counting.zName = "kirn-counting";
    g_counting.xOpen = countingOpen;
    g_counting.xDelete = countingDelete;
    g_counting.xAccess = countingAccess;
    g_counting.xFullPathname = countingFullPathname;
    g_counting.xDlOpen = countingDlOpen;
    g_counting.xDlError = countingDlError;
    g_counting.xDlSym = countingDlSym;
    g_counting.xDlClose = countingDlClose;
    g_counting.xRandomness = countingRandomness;
    g_counting.xSleep = countingSleep;
    g_counting.xCurrentTime = countingCurrentTime;
    g_counting.xGetLastError = countingGetLastError;
    g_counting.xCurrentTimeInt64 = countingCurrentTimeInt64;
    return sqlite3_vfs_register(&g_counting, 1) == SQLITE_OK;
}

// The list is cleared and the number set before counting resumes, so no step counts against an old
// list.
void arm(int killAt)
{
    g_steps.clear();
    g_killAt = killAt;
    g_armed = true;
}

// Leaves the list as it is, so steps() can still read what the run did.
void disarm()
{
    g_armed = false;
}

QStringList steps()
{
    return g_steps;
}

// Each caller calls this before passing its action on, so the named step dies before its action
// happens. SIGKILL cannot be caught, so nothing in the process runs after it. For example, with
// arm(2), "write a at 0" is counted, then "sync a" makes the size 2 and the process dies.
void step(const QString &what)
{
    if (!g_armed)
        return;
    g_steps << what;
    if (g_steps.size() == g_killAt)
        ::kill(::getpid(), SIGKILL);
}

} // namespace kirn::test::crash

// The executable's own definitions take the place of the C library's for every caller in the
// process; each counts the step and passes the call on.
extern "C" {

int rename(const char *from, const char *to) noexcept
{
    using Rename = int (*)(const char *, const char *);
    // Resolved once, on the first call, by the static local.
    static const Rename real = kirn::test::crash::next<Rename>("rename");
    kirn::test::crash::step(QStringLiteral("rename %1 to %2").arg(kirn::test::crash::baseName(from),
                                                                  kirn::test::crash::baseName(to)));
    return real(from, to);
}

// Logged under the same "rename" name as rename(); the directory descriptors and flags are not
// shown in the step.
int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned int flags) noexcept
{
    using Renameat2 = int (*)(int, const char *, int, const char *, unsigned int);
    static const Renameat2 real = kirn::test::crash::next<Renameat2>("renameat2");
    kirn::test::crash::step(QStringLiteral("rename %1 to %2").arg(kirn::test::crash::baseName(from),
                                                                  kirn::test::crash::baseName(to)));
    return real(fromDir, from, toDir, to, flags);
}

int link(const char *from, const char *to) noexcept
{
    using Link = int (*)(const char *, const char *);
    static const Link real = kirn::test::crash::next<Link>("link");
    kirn::test::crash::step(QStringLiteral("link %1 to %2").arg(kirn::test::crash::baseName(from),
                                                                kirn::test::crash::baseName(to)));
    return real(from, to);
}

// Journal deletes from SQLite arrive here, as the note on countingDelete says.
int unlink(const char *path) noexcept
{
    using Unlink = int (*)(const char *);
    static const Unlink real = kirn::test::crash::next<Unlink>("unlink");
    kirn::test::crash::step(QStringLiteral("unlink %1").arg(kirn::test::crash::baseName(path)));
    return real(path);
}

} // extern "C"
