/*
 * Wraps a real file system and decides before most operations whether an injected fault strikes.
 * The decision is made in failing(), which logs the call and walks the faults in the order they
 * were injected; when none applies, the call goes on to the real file system. Files opened for
 * writing come back in a wrapper that asks the same owner on write, sync and close, so the owner
 * must outlive them. The faults with their counters and the call log are shared under mutex_.
 */
#include "tests/support/FaultyFileSystem.h"

#include <fnmatch.h>

#include <algorithm>

namespace tavemo::test {

namespace fs = std::filesystem;

namespace {
bool matches(const std::string& pattern, const std::string& path) {
  return ::fnmatch(pattern.c_str(), path.c_str(), 0) == 0;
}
}  // namespace

// Passes writes to the real file until a Write or Sync or Close fault says otherwise.
class FaultyFileSystem::File : public platform::WritableFile {
 public:
  File(FaultyFileSystem& owner, fs::path path, std::unique_ptr<platform::WritableFile> real)
      : owner_(owner), path_(std::move(path)), real_(std::move(real)) {}

  bool write(std::string_view data, std::error_code& ec) override {
    std::size_t budget = data.size();
    // failing() lowers the budget to what still fits. With 10 bytes left, a first write of 6
    // passes; a second of 6 gets a budget of 4, so 4 bytes reach the file and the call fails.
    if (auto fault = owner_.failing(Op::Write, path_, &budget)) {
      // What still fits goes to the disk before the failure, as on a disk that fills up.
      if (budget > 0 && !real_->write(data.substr(0, std::min(budget, data.size())), ec)) return false;
      // Set after the partial write, which may have used ec itself. If that write fails, the real
      // error is the one reported.
      ec = std::make_error_code(fault->error);
      return false;
    }
    return real_->write(data, ec);
  }
  bool sync(std::error_code& ec) override {
    // The fault is asked first, so a sync is logged and can fail even when syncs are kept from the
    // disk.
    return !owner_.fail(Op::Sync, path_, ec) && (!owner_.syncsReachTheDisk_ || real_->sync(ec));
  }
  bool close(std::error_code& ec) override {
    // The real file is closed even when a fault is about to be reported, so no handle stays open.
    // An injected error replaces the real one in ec.
    bool ok = real_->close(ec);
    return !owner_.fail(Op::Close, path_, ec) && ok;
  }

 private:
  FaultyFileSystem& owner_;
  fs::path path_;
  std::unique_ptr<platform::WritableFile> real_;
};

FaultyFileSystem::FaultyFileSystem(std::shared_ptr<platform::FileSystem> real) : real_(std::move(real)) {}

void FaultyFileSystem::inject(Fault fault) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.push_back(Active{std::move(fault)});
}

void FaultyFileSystem::fillDisk(const std::string& pattern, std::size_t bytesLeft) {
  // With no bytes left the first write that has data fails, while an empty write still fits and
  // passes.
  inject({.op = Op::Write, .pattern = pattern, .error = std::errc::no_space_on_device, .bytes = bytesLeft});
}

void FaultyFileSystem::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Drops the faults together with their counters; the call log stays, so calls() and paths()
  // still cover what came before.
  faults_.clear();
}

int FaultyFileSystem::calls(Op op, const std::string& pattern) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                        [&](const Call& c) { return c.op == op && matches(pattern, c.path); }));
}

std::vector<std::string> FaultyFileSystem::paths(Op op) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  for (const Call& c : calls_)
    if (c.op == op) out.push_back(c.path);
  return out;
}

// The first fault that strikes ends the walk, so faults injected later neither see nor count that
// call. The result is a copy, usable after the lock is released.
std::optional<FaultyFileSystem::Fault> FaultyFileSystem::failing(Op op, const fs::path& path, std::size_t* budget) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back({op, path.string()});
  for (Active& active : faults_) {
    const Fault& f = active.fault;
    if (f.op != op || !matches(f.pattern, path.string())) continue;
    // With skip at 2, seen is 0 and 1 for the first two matching calls, which pass; the third
    // finds 2 and goes on to the checks below.
    if (active.seen++ < f.skip) continue;
    // A fault that has used up its failures stays in the list but lets calls through to the faults
    // after it.
    if (f.times >= 0 && active.failed >= f.times) continue;
    if (op == Op::Write && budget) {
      // A filling disk: the write fails only when it does not fit in what is left.
      std::size_t left = f.bytes > active.written ? f.bytes - active.written : 0;
      // A write that fits uses up space without counting as a failure. Writes let through by skip
      // never get here and use none.
      if (*budget <= left) {
        active.written += *budget;
        continue;
      }
      *budget = left;
      // Marks the space as full, so later writes with data find nothing left.
      active.written += left;
    }
    ++active.failed;
    return f;
  }
  return std::nullopt;
}

bool FaultyFileSystem::fail(Op op, const fs::path& path, std::error_code& ec) {
  auto fault = failing(op, path);
  // Without a fault ec stays untouched, for the real call to set.
  if (fault) ec = std::make_error_code(fault->error);
  return fault.has_value();
}

std::optional<std::string> FaultyFileSystem::read(const fs::path& file, std::size_t maxBytes, std::error_code& ec) {
  if (fail(Op::Read, file, ec)) return std::nullopt;
  auto text = real_->read(file, maxBytes, ec);
  // Asked after the real read, so a read stopped by a Read fault is not logged as a ShortRead.
  // Text no longer than the limit comes back whole, and ec is left as the real read set it.
  if (auto shortRead = failing(Op::ShortRead, file); shortRead && text && text->size() > shortRead->bytes)
    text->resize(shortRead->bytes);
  return text;
}

std::unique_ptr<platform::WritableFile> FaultyFileSystem::openForWriting(const fs::path& file, WriteMode mode,
                                                                         platform::FileAccess access,
                                                                         std::error_code& ec) {
  // Failing before the real open means that the file is neither created nor emptied.
  if (fail(Op::Open, file, ec)) return nullptr;
  auto real = real_->openForWriting(file, mode, access, ec);
  if (!real) return nullptr;
  return std::make_unique<File>(*this, file, std::move(real));
}

bool FaultyFileSystem::rename(const fs::path& from, const fs::path& to, std::error_code& ec) {
  // Faults match the target name, not the source. On a failure the real rename is never called, so
  // both files stay as they were.
  return !fail(Op::Rename, to, ec) && real_->rename(from, to, ec);
}

bool FaultyFileSystem::link(const fs::path& from, const fs::path& to, std::error_code& ec) {
  return !fail(Op::Link, to, ec) && real_->link(from, to, ec);
}

bool FaultyFileSystem::remove(const fs::path& file, std::error_code& ec) {
  return !fail(Op::Remove, file, ec) && real_->remove(file, ec);
}

bool FaultyFileSystem::createDirectories(const fs::path& folder, std::error_code& ec) {
  return !fail(Op::CreateDirectories, folder, ec) && real_->createDirectories(folder, ec);
}

// This and the two methods below go straight to the real file system: no fault can hit them and
// they are not logged.
bool FaultyFileSystem::exists(const fs::path& file) { return real_->exists(file); }

std::optional<std::uintmax_t> FaultyFileSystem::fileSize(const fs::path& file, std::error_code& ec) {
  return real_->fileSize(file, ec);
}

bool FaultyFileSystem::setPermissions(const fs::path& file, fs::perms perms, std::error_code& ec) {
  return real_->setPermissions(file, perms, ec);
}

}  // namespace tavemo::test
