/*
 * Builds and runs the plugin's command line over the process's standard streams. StandardOutput
 * hands out one process-wide stream over descriptor 1, and NewCommandLine fills a CommandLine from
 * the version metadata, adding a Version command that writes the report and then closes that
 * stream. Create joins them: it names the program after the first argument, then passes the
 * remaining arguments to Run, with standard output for texts and standard error for error texts.
 */
#include "common/app/app.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

#include "common/runtime/util/path.h"

namespace common::app {
namespace {

// After Close, writes fail with EBADF instead of reaching descriptor 1, which a later open in the
// process could have reused.
class standardOutput final : public common::io::WriteCloser {
 public:
  Error Write(std::string_view data) override {
    if (closed_) return std::make_shared<common::io::SyscallError>("write", EBADF);
    return out_->Write(data);
  }
  Error Close() override {
    // A second close does nothing and reports no error, so the descriptor is closed at most once.
    if (closed_) return nullptr;
    // The flag is set before the system call, so a close that fails is not tried again either.
    closed_ = true;
    if (::close(STDOUT_FILENO) != 0) return std::make_shared<common::io::SyscallError>("close", errno);
    return nullptr;
  }

 private:
  std::unique_ptr<common::io::Writer> out_ = common::io::FdWriter(STDOUT_FILENO);
  bool closed_ = false;
};

}  // namespace

std::shared_ptr<common::io::WriteCloser> StandardOutput() {
  // Built once per process and shared by every caller, so a close through any handle stops writes
  // through all of them.
  static const auto out = std::make_shared<standardOutput>();
  return out;
}

CommandLine NewCommandLine(const Metadata& metadata, const std::string& program, Execute execute,
                           std::shared_ptr<common::io::WriteCloser> stdOut) {
  CommandLine cli;
  cli.Name = metadata.StringFileInfo.Filename;
  cli.HelpName = common::runtime::util::BasePath(program);
  cli.Usage = metadata.StringFileInfo.Description;
  cli.Version = metadata.StringFileInfo.ProductVersion;
  cli.Copyright = metadata.StringFileInfo.Copyright;
  cli.Commands.push_back(Command{"Version",
                                 {"Version"},
                                 metadata.StringFileInfo.ProductName,
                                 "Binary Version Information",
                                 "",
                                 [out = std::move(stdOut)](const std::vector<std::string>&) {
                                   // The write's error is what the command returns; a failure of
                                   // the close that follows is dropped.
                                   Error err = WriteVersion(*out);
                                   out->Close();
                                   return err;
                                 }});
  cli.Default = std::move(execute);
  return cli;
}

Error Create(Execute execute, const std::vector<std::string>& osArgs) {
  const Metadata metadata = GetMetadata().first;
  // With no arguments at all, the program is named after the metadata's file name.
  const std::string program = osArgs.empty() ? metadata.StringFileInfo.Filename : osArgs[0];
  const CommandLine cli = NewCommandLine(metadata, program, std::move(execute), StandardOutput());
  auto err = common::io::FdWriter(STDERR_FILENO);
  // Skips the program path; an empty argument list gives no arguments rather than reading past the
  // end.
  const std::vector<std::string> args(osArgs.empty() ? osArgs.end() : osArgs.begin() + 1, osArgs.end());
  return Run(cli, args, Streams{*StandardOutput(), *err});
}

}  // namespace common::app
