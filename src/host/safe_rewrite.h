#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string_view>

#include "host/host_calls.h"
#include "host/host_path.h"
#include "ports/system_services.h"

namespace quill {

// Replaces the content of a regular file so that no failure leaves it empty:
// the new bytes go to a temporary file beside it, which takes its name only
// once they are stored. A file with more than one name, or in a folder that
// refuses new files, is overwritten in place instead. Each step gives 0 or the
// run-time error number of its failure.
class SafeRewrite {
  public:
    explicit SafeRewrite(HostCalls& host) : host_(host) {}
    ~SafeRewrite() { abandon(); }
    SafeRewrite(const SafeRewrite&) = delete;
    SafeRewrite& operator=(const SafeRewrite&) = delete;

    // Starts rewriting the file path names, its symbolic links followed.
    int begin(const HostPath& path);
    // Adds bytes to the new content; a failure abandons the rewrite.
    int write(std::string_view bytes, TerminalHandover* terminal);
    // Puts the new content in place; the rewrite is over either way.
    int finish();
    // Leaves the file as it was; nothing happens when no rewrite is under way.
    void abandon();

  private:
    enum class Mode { none, replacing, overwriting };

    int resolveTarget(const HostPath& path);
    int mayReplaceTarget(bool& exists, struct stat& existing);
    int createTemporary(bool targetExists, const struct stat& existing);
    int openTargetInPlace();
    int finishReplacing();
    int finishOverwriting();
    void syncFolderOfTarget();

    HostCalls& host_;
    Mode mode_ = Mode::none;
    int descriptor_ = -1;
    HostPath target_;
    HostPath temporary_;
    off_t bytesWritten_ = 0;
};

}  // namespace quill
