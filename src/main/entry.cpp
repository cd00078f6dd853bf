#include <signal.h>
#include <unistd.h>

#include "common/app/app.h"
#include "common/runtime/logger/registry.h"
#include "main/execute.h"
#include "model/log_transaction.h"

namespace startup {

int Main(const std::vector<std::string>& osArgs) {
  // A closed standard output must fail the write that meets it, not end the process unanswered.
  ::signal(SIGPIPE, SIG_IGN);

  auto [log, err] = common::runtime::logger::Create(DefaultLoggerConfig());
  if (err) {
    common::io::FdWriter(STDOUT_FILENO)->Write(err->Error() + "\n");
    return 0;
  }
  err = common::app::Create(
      [&osArgs](const std::vector<std::string>&) { return execute(osArgs, ProcessCollaborators()); }, osArgs);
  if (const int status = common::app::ExitCodeOf(err)) return status;
  if (err) log->Error(model::LogTransaction(), "Response Failure", "Unable to process Request %+v", err);
  return 0;
}

}  // namespace startup
