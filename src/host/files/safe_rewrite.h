// SPDX-License-Identifier: MIT
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <cstddef>
#include <string_view>

#include "host/host_calls.h"
#include "host/host_path.h"
#include "ports/system_services.h"

namespace quill {

// Replaces the content of a regular file so that no failure leaves it empty
// or damaged: the new bytes go to a temporary file beside it, which takes its
// name only once they are stored. A file with more than one name, or in a
// folder that refuses new files, is overwritten in place instead, its old
// bytes kept to be put back should any later step fail. Each step gives 0 or
// the run-time error number of its failure. A signal that ends the program
// meanwhile removes the temporary file (pending_removal.h).
class SafeRewrite {
  public:
    // The most old bytes an in-place rewrite keeps to put back, and so the
    // most it writes over a longer file. The drive file's one line needs three.
    static constexpr std::size_t keptOldBytes = 512;

    explicit SafeRewrite(HostCalls& host) : host_(host) {}
    ~SafeRewrite() { abandon(); }
    SafeRewrite(const SafeRewrite&) = delete;
    SafeRewrite& operator=(const SafeRewrite&) = delete;

    // Starts rewriting the file path names, its symbolic links followed, but
    // not another user's link in a sticky folder open to all (error 5).
    int begin(const HostPath& path);
    // Adds bytes to the new content; a failure abandons the rewrite. In
    // place, bytes that would cover old ones beyond the kept ones are refused
    // (error 162), since a failure could not put those back.
    int write(std::string_view bytes, TerminalHandover* terminal);
    // Puts the new content in place; the rewrite is over either way.
    int finish();
    // Leaves the file as it was; nothing happens when no rewrite is under way.
    void abandon();

  private:
    enum class Mode { none, replacing, overwriting };

    int resolveTarget(const HostPath& path);
    int mayFollowLink();
    int mayReplaceTarget(bool& exists, struct stat& existing);
    int createTemporary(bool targetExists, const struct stat& existing);
    int createNamedTemporary(mode_t creationMode);
    int renameTemporary();
    void removeTemporary();
    int openTargetInPlace();
    int keepOldBytes(int descriptor, off_t size);
    bool canPutBackAfter(std::size_t count) const;
    void putBackOldContent(int descriptor);
    void putBackAfterFailedClose();
    int finishReplacing();
    int finishOverwriting();
    void syncFolderOfTarget();

    HostCalls& host_;
    Mode mode_ = Mode::none;
    int descriptor_ = -1;
    HostPath target_;
    HostPath temporary_;
    off_t bytesWritten_ = 0;

    // In place: the old length and the old bytes the new ones may cover, and
    // whether the file may differ from them by now.
    std::array<char, keptOldBytes> oldBytes_{};
    off_t oldBytesKept_ = 0;
    off_t oldSize_ = 0;
    bool overwritten_ = false;
};

}  // namespace quill
