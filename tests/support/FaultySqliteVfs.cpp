/*
 * Puts a layer between SQLite and its default VFS that can answer an error before the real file is
 * touched. The constructor registers a VFS whose open places the real layer's file behind ours in
 * one block and hands SQLite our method table. Reads, writes, truncates, syncs and locks then pass
 * through State::check, which counts the call and picks a fault; the rest is forwarded unchecked.
 * The test's object and each open file share one State, so the callbacks still have it after the
 * object is gone.
 */
#include "tests/support/FaultySqliteVfs.h"

#include <fnmatch.h>
#include <sqlite3.h>

#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tavemo::test {

using Op = FaultySqliteVfs::Op;

// SQLite gives the callbacks only the raw pointer in pAppData; enable_shared_from_this lets
// vfsOpen turn that into an owning pointer for each file.
struct FaultySqliteVfs::State : std::enable_shared_from_this<State> {
  struct Active {
    Fault fault;
    // Matching calls that reached this fault, counted up to and including those it lets through.
    int seen = 0;
    int failed = 0;
  };

  // The code `op` on `path` answers instead of going to the file; SQLITE_OK to go on.
  int check(Op op, const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex);
    // Counted before any fault is looked at, so calls() includes the ones that fail.
    ++calls[{op, path}];
    // Faults are tried in the order they were injected, and the first that fires ends the search,
    // so later ones do not count that call as seen. With skip 2 and times 1, the first two matches
    // pass (seen is 0, then 1), the third fails, and the fourth passes because failed has reached
    // 1.
    for (Active& active : faults) {
      const Fault& f = active.fault;
      if (f.op != op || ::fnmatch(f.pattern.c_str(), path.c_str(), 0) != 0) continue;
      if (active.seen++ < f.skip) continue;
      if (f.times >= 0 && active.failed >= f.times) continue;
      ++active.failed;
      ++failures;
      return f.code ? f.code : ownCode(op);
    }
    return SQLITE_OK;
  }

  // A lock answers SQLITE_BUSY, which SQLite treats as another connection holding the file, not as
  // a disk error.
  static int ownCode(Op op) {
    switch (op) {
      case Op::Read: return SQLITE_IOERR_READ;
      case Op::Write: return SQLITE_IOERR_WRITE;
      case Op::Truncate: return SQLITE_IOERR_TRUNCATE;
      case Op::Sync: return SQLITE_IOERR_FSYNC;
      case Op::Lock: return SQLITE_BUSY;
    }
    return SQLITE_IOERR;
  }

  sqlite3_vfs vfs{};
  sqlite3_vfs* real = nullptr;      // the file layer underneath
  sqlite3_vfs* previous = nullptr;  // the default before this one
  std::string name;

  // Guards faults, calls and failures; connections on several threads may call check at once. The
  // sync switch is atomic because fileSync reads it without this lock.
  mutable std::mutex mutex;
  std::vector<Active> faults;
  // Kept for each operation and path, so calls() can apply a pattern chosen after the calls were
  // made.
  std::map<std::pair<Op, std::string>, int> calls;
  int failures = 0;
  std::atomic<bool> syncsReachTheDisk{true};
};

namespace {

// An open file: ours first, the real layer's file after it in the same block.
struct File {
  // Must stay the first member: SQLite passes a pointer to this base, and fileOf casts it back to
  // the whole File.
  sqlite3_file base;
  // Kept alive by each open file, so connections may outlive the object that installed it.
  std::shared_ptr<FaultySqliteVfs::State>* state;
  // Pointers, because SQLite supplies the block as raw memory and runs no constructors or
  // destructors on it. vfsOpen creates the string and the shared pointer; fileClose deletes them.
  std::string* path;
  sqlite3_file* real;
};

// The size of File rounded up to the strictest alignment, so the real layer's struct can start
// there. With alignment 16, a 32-byte File gives 47 / 16 * 16 = 32, and a 40-byte one 55 / 16 * 16
// = 48.
constexpr std::size_t kRealOffset = (sizeof(File) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                                    alignof(std::max_align_t);

File* fileOf(sqlite3_file* file) { return reinterpret_cast<File*>(file); }
sqlite3_file* realOf(sqlite3_file* file) { return fileOf(file)->real; }
int check(sqlite3_file* file, Op op) { return (*fileOf(file)->state)->check(op, *fileOf(file)->path); }

// Closes the real file before releasing ours. Deleting the shared pointer may destroy State if the
// installing object has already gone, so nothing here uses State afterwards.
int fileClose(sqlite3_file* file) {
  File* f = fileOf(file);
  int rc = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
  delete f->path;
  delete f->state;
  f->path = nullptr;
  f->state = nullptr;
  return rc;
}

int fileRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  if (int rc = check(file, Op::Read)) return rc;
  return realOf(file)->pMethods->xRead(realOf(file), buffer, amount, offset);
}

int fileWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  if (int rc = check(file, Op::Write)) return rc;
  return realOf(file)->pMethods->xWrite(realOf(file), buffer, amount, offset);
}

int fileTruncate(sqlite3_file* file, sqlite3_int64 size) {
  if (int rc = check(file, Op::Truncate)) return rc;
  return realOf(file)->pMethods->xTruncate(realOf(file), size);
}

int fileSync(sqlite3_file* file, int flags) {
  if (int rc = check(file, Op::Sync)) return rc;
  // Comes after the check, so skipped syncs are still counted and can still fail.
  if (!(*fileOf(file)->state)->syncsReachTheDisk) return SQLITE_OK;
  return realOf(file)->pMethods->xSync(realOf(file), flags);
}

int fileSize(sqlite3_file* file, sqlite3_int64* size) { return realOf(file)->pMethods->xFileSize(realOf(file), size); }

int fileLock(sqlite3_file* file, int level) {
  if (int rc = check(file, Op::Lock)) return rc;
  return realOf(file)->pMethods->xLock(realOf(file), level);
}

// Not checked, so a connection can give up its lock even while a Lock fault is active.
int fileUnlock(sqlite3_file* file, int level) { return realOf(file)->pMethods->xUnlock(realOf(file), level); }

int fileCheckReservedLock(sqlite3_file* file, int* out) {
  return realOf(file)->pMethods->xCheckReservedLock(realOf(file), out);
}

int fileControl(sqlite3_file* file, int op, void* arg) {
  return realOf(file)->pMethods->xFileControl(realOf(file), op, arg);
}

int fileSectorSize(sqlite3_file* file) { return realOf(file)->pMethods->xSectorSize(realOf(file)); }

int fileDeviceCharacteristics(sqlite3_file* file) {
  return realOf(file)->pMethods->xDeviceCharacteristics(realOf(file));
}

// Our method table claims version 3, but the real file's may be older, so the shared-memory calls
// ask for version 2 first and the fetch calls for version 3. WAL locks go through fileShmLock, so
// Op::Lock faults and counts do not cover them.
int fileShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
  const sqlite3_io_methods* m = realOf(file)->pMethods;
  return m->iVersion >= 2 ? m->xShmMap(realOf(file), region, size, extend, out) : SQLITE_IOERR_SHMMAP;
}

int fileShmLock(sqlite3_file* file, int offset, int n, int flags) {
  const sqlite3_io_methods* m = realOf(file)->pMethods;
  return m->iVersion >= 2 ? m->xShmLock(realOf(file), offset, n, flags) : SQLITE_IOERR_SHMLOCK;
}

void fileShmBarrier(sqlite3_file* file) {
  const sqlite3_io_methods* m = realOf(file)->pMethods;
  if (m->iVersion >= 2) m->xShmBarrier(realOf(file));
}

int fileShmUnmap(sqlite3_file* file, int deleteFlag) {
  const sqlite3_io_methods* m = realOf(file)->pMethods;
  return m->iVersion >= 2 ? m->xShmUnmap(realOf(file), deleteFlag) : SQLITE_OK;
}

// A null pointer with SQLITE_OK tells SQLite that nothing is mapped, and it reads the page through
// xRead instead.
int fileFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
  const sqlite3_io_methods* m = realOf(file)->pMethods;
  if (m->iVersion >= 3) return m->xFetch(realOf(file), offset, amount, out);
  *out = nullptr;
  return SQLITE_OK;
}

int fileUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* pointer) {
  const sqlite3_io_methods* m = realOf(file)->pMethods;
  return m->iVersion >= 3 ? m->xUnfetch(realOf(file), offset, pointer) : SQLITE_OK;
}

// Filled by position, so the entries must keep the order of sqlite3_io_methods.
const sqlite3_io_methods kFileMethods = {
    3,           fileClose,       fileRead,      fileWrite,      fileTruncate,
    fileSync,    fileSize,        fileLock,      fileUnlock,     fileCheckReservedLock,
    fileControl, fileSectorSize,  fileDeviceCharacteristics,     fileShmMap,
    fileShmLock, fileShmBarrier,  fileShmUnmap,  fileFetch,      fileUnfetch,
};

FaultySqliteVfs::State& stateOf(sqlite3_vfs* vfs) { return *static_cast<FaultySqliteVfs::State*>(vfs->pAppData); }
sqlite3_vfs* realVfs(sqlite3_vfs* vfs) { return stateOf(vfs).real; }

int vfsOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  File* f = fileOf(file);
  // SQLite calls xClose after a failed open if pMethods is set, so it stays null until there is a
  // real file to close.
  f->base.pMethods = nullptr;
  f->state = nullptr;
  f->path = nullptr;
  f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kRealOffset);
  // The block may hold leftovers; cleared so that the test after xOpen sees only what the real
  // layer set.
  f->real->pMethods = nullptr;
  sqlite3_vfs* real = realVfs(vfs);
  int rc = real->xOpen(real, name, f->real, flags, outFlags);
  // A real file with methods is closed through ours, even after a failed open.
  if (f->real->pMethods) {
    f->state = new std::shared_ptr<FaultySqliteVfs::State>(stateOf(vfs).shared_from_this());
    // SQLite passes a null name for temporary files. They get the empty path, which the pattern
    // "*" matches and "*tavemo.db*" does not.
    f->path = new std::string(name ? name : "");
    f->base.pMethods = &kFileMethods;
  }
  return rc;
}

int vfsDelete(sqlite3_vfs* vfs, const char* name, int syncDir) {
  return realVfs(vfs)->xDelete(realVfs(vfs), name, syncDir);
}
int vfsAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  return realVfs(vfs)->xAccess(realVfs(vfs), name, flags, out);
}
int vfsFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  return realVfs(vfs)->xFullPathname(realVfs(vfs), name, size, out);
}
void* vfsDlOpen(sqlite3_vfs* vfs, const char* name) { return realVfs(vfs)->xDlOpen(realVfs(vfs), name); }
void vfsDlError(sqlite3_vfs* vfs, int size, char* out) { realVfs(vfs)->xDlError(realVfs(vfs), size, out); }
void (*vfsDlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
  return realVfs(vfs)->xDlSym(realVfs(vfs), handle, symbol);
}
void vfsDlClose(sqlite3_vfs* vfs, void* handle) { realVfs(vfs)->xDlClose(realVfs(vfs), handle); }
int vfsRandomness(sqlite3_vfs* vfs, int size, char* out) { return realVfs(vfs)->xRandomness(realVfs(vfs), size, out); }
int vfsSleep(sqlite3_vfs* vfs, int microseconds) { return realVfs(vfs)->xSleep(realVfs(vfs), microseconds); }
int vfsCurrentTime(sqlite3_vfs* vfs, double* out) { return realVfs(vfs)->xCurrentTime(realVfs(vfs), out); }
// Older layers may leave this callback null; 0 then reports no system error.
int vfsGetLastError(sqlite3_vfs* vfs, int size, char* out) {
  return realVfs(vfs)->xGetLastError ? realVfs(vfs)->xGetLastError(realVfs(vfs), size, out) : 0;
}
// This callback exists from VFS version 2 on, which is why the constructor refuses an older
// default.
int vfsCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
  return realVfs(vfs)->xCurrentTimeInt64(realVfs(vfs), out);
}

std::atomic<int> gInstalled{0};  // names each installation apart

}  // namespace

FaultySqliteVfs::FaultySqliteVfs() : state_(std::make_shared<State>()) {
  State& s = *state_;
  // Looked up before registering, or the search would find this VFS and forward to itself.
  s.previous = sqlite3_vfs_find(nullptr);
  s.real = s.previous;
  if (!s.real || s.real->iVersion < 2) throw std::runtime_error("no default SQLite VFS of version 2 or later");
  s.name = "tavemo-faulty-" + std::to_string(++gInstalled);
  // zName and pAppData point into State, which therefore must not move while registered. szOsFile
  // is what SQLite allocates for each file: our part plus the real layer's, so 32 and 120 would
  // make 152.
  s.vfs = sqlite3_vfs{.iVersion = 2,
                      .szOsFile = static_cast<int>(kRealOffset) + s.real->szOsFile,
                      .mxPathname = s.real->mxPathname,
                      .pNext = nullptr,
                      .zName = s.name.c_str(),
                      .pAppData = &s,
                      .xOpen = vfsOpen,
                      .xDelete = vfsDelete,
                      .xAccess = vfsAccess,
                      .xFullPathname = vfsFullPathname,
                      .xDlOpen = vfsDlOpen,
                      .xDlError = vfsDlError,
                      .xDlSym = vfsDlSym,
                      .xDlClose = vfsDlClose,
                      .xRandomness = vfsRandomness,
                      .xSleep = vfsSleep,
                      .xCurrentTime = vfsCurrentTime,
                      .xGetLastError = vfsGetLastError,
                      .xCurrentTimeInt64 = vfsCurrentTimeInt64,
                      .xSetSystemCall = nullptr,
                      .xGetSystemCall = nullptr,
                      .xNextSystemCall = nullptr};
  if (sqlite3_vfs_register(&s.vfs, 1) != SQLITE_OK) throw std::runtime_error("cannot register the faulty SQLite VFS");
}

// Faults go first, so connections that outlive the object meet none. Objects whose lives overlap
// must go in reverse order of creation, since each one puts back the default it found.
FaultySqliteVfs::~FaultySqliteVfs() {
  clear();
  sqlite3_vfs_unregister(&state_->vfs);
  sqlite3_vfs_register(state_->previous, 1);
}

void FaultySqliteVfs::inject(Fault fault) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->faults.push_back(State::Active{std::move(fault)});
}

// Drops the faults with their progress; the call counts and the failure total stay.
void FaultySqliteVfs::clear() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->faults.clear();
}

void FaultySqliteVfs::setSyncsReachTheDisk(bool reach) { state_->syncsReachTheDisk = reach; }

int FaultySqliteVfs::calls(Op op, const std::string& pattern) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  int count = 0;
  for (const auto& [key, n] : state_->calls)
    if (key.first == op && ::fnmatch(pattern.c_str(), key.second.c_str(), 0) == 0) count += n;
  return count;
}

int FaultySqliteVfs::failures() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->failures;
}

}  // namespace tavemo::test
