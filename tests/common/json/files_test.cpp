/*
 * Tests the JSON file and stream layer: the deserializer and serializer made by the factory, the
 * free Deserialize and Serialize functions over common::io streams, and the mapping from OS errors
 * to codes. Each failure is checked by its error code and by the message of the inner error it
 * wraps, and file tests work in the fixture's temporary directory. Writes must replace the target
 * as a whole, leave no temporary file beside it, keep the old file on failure, and refuse links
 * and special files where the tests say so.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <string>

#include "common/exception/exception.h"
#include "common/io/io.h"
#include "common/json/deserializer.h"
#include "common/json/factory.h"
#include "common/json/file_io.h"
#include "records.h"
#include "testkit/temp_dir.h"

namespace jsontest {
namespace {

using common::exception::Error;

// Returns "" for no error, the code of a coded exception, and otherwise "plain: " plus the
// message. A test expecting a code then fails with readable text when an uncoded error arrives.
std::string CodeOf(const Error& err) {
  auto ex = common::exception::AsException(err);
  return err == nullptr ? "" : ex ? ex->GetErrorCode() : "plain: " + err->Error();
}

// Empty both for no error and for an error that is not a coded exception. The JSONEmptyFilePath
// check relies on this to show that no inner error is attached.
std::string InnerOf(const Error& err) {
  auto ex = common::exception::AsException(err);
  return ex ? common::exception::MessageOf(ex->GetInnerError()) : "";
}

// gtest builds a new fixture for each test, so every test gets its own reader, writer and
// directory.
class JsonFiles : public ::testing::Test {
 protected:
  std::shared_ptr<json::DeserializerJSON> reader = json::FactoryJSONImpl().GetDeserializerJSON();
  std::shared_ptr<json::SerializerJSON> writer = json::FactoryJSONImpl().GetSerializerJSON();
  testkit::TempDir dir;
};

TEST_F(JsonFiles, ReadFileContents) {
  const struct {
    std::string content, name, code;
  } cases[] = {
      {"", "", "JSONInvalidStream"},
      {" \n\t ", "", "JSONInvalidStream"},
      {"}", "", "JSONInvalidStream"},
      {"{}", "", ""},
      {"{\"a\":\"first\"}\n{\"a\":\"second\"}\n", "first", ""},
      {"{\"A\":\"case\",\"other\":1}", "case", ""},
      {"{\"a\":\"kept\",\"b\":\"x\"}", "kept", "JSONFailedToDeserialize"},
  };
  // Every case rewrites the same f.json and starts from a fresh Inner, so the name shows what the
  // read left behind. The second document is not read, "A" fills member "a" despite its case, the
  // unknown "other" is skipped, and a type error in "b" keeps the "a" already assigned.
  for (const auto& c : cases) {
    Inner in;
    const Error err = reader->ReadFile(&in, dir.Write("f.json", c.content));
    EXPECT_EQ(CodeOf(err), c.code) << c.content;
    EXPECT_EQ(in.A, c.name) << c.content;
  }
}

TEST_F(JsonFiles, ReadFileFailures) {
  Inner in;
  // An empty path fails before any open, so no inner error is attached.
  EXPECT_EQ(CodeOf(reader->ReadFile(&in, "")), "JSONEmptyFilePath");
  EXPECT_EQ(InnerOf(reader->ReadFile(&in, "")), "");

  const std::string missing = dir.Path("missing.json");
  Error err = reader->ReadFile(&in, missing);
  EXPECT_EQ(CodeOf(err), "JSONFileNotFound");
  EXPECT_EQ(InnerOf(err), "open " + missing + ": no such file or directory");

  // Opening a directory succeeds, so the failure comes from the read and its message says "read",
  // not "open".
  err = reader->ReadFile(&in, dir.path());
  EXPECT_EQ(CodeOf(err), "JSONInvalidFilePathOrUnableToRead");
  EXPECT_EQ(InnerOf(err), "read " + dir.path() + ": is a directory");

  // A missing file is reported before a null target; an existing one is not.
  Inner* none = nullptr;
  EXPECT_EQ(CodeOf(reader->ReadFile(none, missing)), "JSONFileNotFound");
  EXPECT_EQ(CodeOf(reader->ReadFile(none, dir.Write("ok.json", "{}"))), "JSONNotAPointerOrNil");

  if (::geteuid() != 0) {  // root reads whatever the permission bits say
    const std::string locked = dir.Write("locked.json", "{}");
    ::chmod(locked.c_str(), 0);
    EXPECT_EQ(CodeOf(reader->ReadFile(&in, locked)), "JSONFilePermissionDenied");
  }
}

// The mapping goes by the errno inside path and syscall errors, not by their text. The plain error
// with the ENOENT wording maps to nothing, as do EISDIR and no error, and EPERM counts as
// permission denied like EACCES.
TEST_F(JsonFiles, OsErrorCodes) {
  using common::io::PathError;
  using common::io::SyscallError;
  const struct {
    Error err;
    std::string code;
  } cases[] = {
      {std::make_shared<PathError>("open", "/x", ENOENT), "JSONFileNotFound"},
      {std::make_shared<PathError>("open", "/x", EACCES), "JSONFilePermissionDenied"},
      {std::make_shared<SyscallError>("stat", EPERM), "JSONFilePermissionDenied"},
      {std::make_shared<PathError>("read", "/x", EISDIR), ""},
      {common::exception::Plain("no such file or directory"), ""},
      {nullptr, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(json::GetOsErrorMessage(c.err), c.code) << common::exception::MessageOf(c.err);
}

TEST_F(JsonFiles, ReadStringAndStreams) {
  Inner in;
  // Only a zero-length string is blank. A single space reaches the parser and fails as an invalid
  // stream, as an empty stream does.
  EXPECT_EQ(CodeOf(reader->ReadString(&in, "")), "JSONBlankString");
  EXPECT_EQ(CodeOf(reader->ReadString(&in, " ")), "JSONInvalidStream");
  Inner* none = nullptr;
  EXPECT_EQ(CodeOf(reader->ReadString(none, "{}")), "JSONNotAPointerOrNil");

  auto empty = common::io::StringReader("");
  EXPECT_EQ(CodeOf(json::Deserialize(&in, *empty)), "JSONInvalidStream");
}

// A stream that yields `data` and then fails.
class FailingReader : public common::io::Reader {
 public:
  explicit FailingReader(std::string data) : data_(std::move(data)) {}
  // Copies up to n bytes per call. Once the data is used up, every further call fails with "device
  // gone".
  std::pair<std::size_t, Error> Read(char* buf, std::size_t n) override {
    if (data_.empty()) return {0, common::exception::Plain("device gone")};
    const std::size_t k = std::min(n, data_.size());
    data_.copy(buf, k);
    data_.erase(0, k);
    return {k, nullptr};
  }

 private:
  std::string data_;
};

TEST_F(JsonFiles, StreamReadFailures) {
  Inner in;
  // A failure after whitespace alone counts as no document. A failure inside a document wraps the
  // stream's error and leaves the target untouched. A failure after a complete document is not
  // reported.
  FailingReader before("  ");
  EXPECT_EQ(CodeOf(json::Deserialize(&in, before)), "JSONInvalidStream");

  FailingReader midway(R"({"a":"x",)");
  const Error err = json::Deserialize(&in, midway);
  EXPECT_EQ(CodeOf(err), "JSONFailedToDeserialize");
  EXPECT_EQ(InnerOf(err), "device gone");
  EXPECT_EQ(in.A, "");

  FailingReader after(R"({"a":"x"} )");
  EXPECT_EQ(json::Deserialize(&in, after), nullptr);
  EXPECT_EQ(in.A, "x");
}

TEST_F(JsonFiles, DeepNestingIsRefusedWithoutCrashing) {
  // 100000 nested arrays or objects must be refused with an error, both for a generic value and
  // for a record, without the process crashing.
  const std::string arrays = std::string(100000, '[') + std::string(100000, ']');
  std::string objects;
  for (int i = 0; i < 100000; ++i) objects += "{\"a\":";
  objects += "1" + std::string(100000, '}');
  for (const std::string& doc : {arrays, objects}) {
    nlohmann::json any;
    Inner in;
    EXPECT_EQ(CodeOf(reader->ReadString(&any, doc)), "JSONFailedToDeserialize");
    EXPECT_EQ(CodeOf(reader->ReadString(&in, doc)), "JSONFailedToDeserialize");
  }
  // Moderate nesting reads and writes back unchanged.
  const std::string moderate = std::string(500, '[') + std::string(500, ']');
  nlohmann::json any;
  ASSERT_EQ(reader->ReadString(&any, moderate), nullptr);
  // Compact layout adds no spaces and writes empty arrays as [], so 500 nested arrays encode back
  // to exactly the input text.
  EXPECT_EQ(json::Encode(any, json::Layout::kCompact, true).first, moderate);
}

TEST_F(JsonFiles, LargeDocuments) {
  // 10 MB: a long text and a long list beside the members that are read.
  const std::string text(9 << 20, 'x');
  std::string list = "[";
  for (int i = 0; i < 1 << 18; ++i) list += "1.5,";
  list += "0]";
  const std::string doc = "{\"skip\":" + list + ",\"a\":\"" + text + "\",\"b\":7}";
  Inner in;
  ASSERT_EQ(reader->ReadString(&in, doc), nullptr);
  EXPECT_EQ(in.A.size(), text.size());
  EXPECT_EQ(in.B, 7);

  nlohmann::json any;
  ASSERT_EQ(reader->ReadString(&any, list), nullptr);
  EXPECT_EQ(any.size(), (1u << 18) + 1);
}

TEST_F(JsonFiles, SerializeWritesIndentedTextAndLineFeedInOneWrite) {
  // Counts the writes it receives.
  class CountingWriter : public common::io::Writer {
   public:
    Error Write(std::string_view data) override {
      ++writes;
      text.append(data);
      return nullptr;
    }
    int writes = 0;
    std::string text;
  } out;
  const Inner in{"<x>", 2};
  ASSERT_EQ(writer->Write(out, in), nullptr);
  EXPECT_EQ(out.writes, 1);
  // Serializer output escapes HTML, indents by three spaces and ends with a line feed.
  // WriteByteStream must return the very same bytes.
  EXPECT_EQ(out.text, "{\n   \"a\": \"\\u003cx\\u003e\",\n   \"b\": 2\n}\n");

  auto [bytes, err] = writer->WriteByteStream(in);
  EXPECT_EQ(err, nullptr);
  EXPECT_EQ(bytes, out.text);
}

TEST_F(JsonFiles, SerializeFailures) {
  class BrokenWriter : public common::io::Writer {
   public:
    Error Write(std::string_view) override { return common::exception::Plain("write: broken pipe"); }
  } broken;
  // The writer's error becomes the inner error under ErrJSONFailedToSerialize.
  Error err = json::Serialize(broken, Inner{});
  EXPECT_EQ(CodeOf(err), "ErrJSONFailedToSerialize");
  EXPECT_EQ(InnerOf(err), "write: broken pipe");

  common::io::StringWriter out;
  const nlohmann::json nan = {{"x", std::nan("")}};
  // NaN fails during encoding, before anything reaches the writer, so the output stays empty.
  EXPECT_EQ(CodeOf(writer->Write(out, nan)), "ErrJSONFailedToSerialize");
  EXPECT_EQ(out.text, "");
  EXPECT_EQ(CodeOf(writer->WriteByteStream(nan).second), "ErrJSONFailedToSerialize");
}

TEST_F(JsonFiles, WriteFileReplacesTheWholeFile) {
  // The old content is longer than the new, so comparing the whole file shows that none of its
  // tail survives. The 0640 mode set here must carry over to the replacement.
  const std::string path = dir.Write("cfg.json", std::string(4096, ' ') + "{\"old\": true}\n");
  ::chmod(path.c_str(), 0640);
  ASSERT_EQ(writer->WriteFile(path, Inner{"new", 1}), nullptr);
  EXPECT_EQ(dir.Read("cfg.json"), "{\n   \"a\": \"new\",\n   \"b\": 1\n}\n");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(JsonFiles, WriteFileCreatesWithUmaskAndWritesThroughLinks) {
  // With umask 027 the new file must come out as 0640, so creation honours the process umask.
  const mode_t old = ::umask(027);
  ASSERT_EQ(writer->WriteFile(dir.Path("new.json"), Inner{}), nullptr);
  ::umask(old);
  struct stat st {};
  ASSERT_EQ(::stat(dir.Path("new.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // Writing through a link changes the file it points to and leaves the link itself in place.
  std::filesystem::create_symlink("new.json", dir.Path("link.json"));
  ASSERT_EQ(writer->WriteFile(dir.Path("link.json"), Inner{"via link", 0}), nullptr);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("link.json")));
  EXPECT_EQ(dir.Read("new.json"), "{\n   \"a\": \"via link\",\n   \"b\": 0\n}\n");
}

TEST_F(JsonFiles, WriteFileRemovesWhatAKilledWriterLeft) {
  // A writer killed before its rename leaves the temporary file; the next one removes it, and
  // removes a link planted under that name instead of writing through it.
  const std::string path = dir.Write("cfg.json", "{\"old\": true}\n");
  const std::string outside = dir.Write("outside.json", "untouched\n");
  // The temporary name is the target's name with a leading dot and a ".tmp" suffix. The first pass
  // leaves a half-written file there, the second a link to outside.json. Both must be gone after a
  // successful write, and the directory ends with only cfg.json and outside.json.
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "planted link" : "stale file");
    if (link) {
      std::filesystem::create_symlink(outside, dir.Path(".cfg.json.tmp"));
    } else {
      dir.Write(".cfg.json.tmp", "{\"half\": ");
    }
    ASSERT_EQ(writer->WriteFile(path, Inner{"new", 1}), nullptr);
    EXPECT_EQ(dir.Read("cfg.json"), "{\n   \"a\": \"new\",\n   \"b\": 1\n}\n");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.Path(".cfg.json.tmp"))));
  }
  EXPECT_EQ(dir.Read("outside.json"), "untouched\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST_F(JsonFiles, FailedWriteFileKeepsTheOldFile) {
  // The writer reports an empty path with the same code as the reader.
  EXPECT_EQ(CodeOf(writer->WriteFile("", Inner{})), "JSONEmptyFilePath");

  const std::string missing = dir.Path("no/such/dir/cfg.json");
  Error err = writer->WriteFile(missing, Inner{});
  EXPECT_EQ(CodeOf(err), "ErrJSONFileCreateError");
  EXPECT_EQ(InnerOf(err), "open " + missing + ": no such file or directory");

  // A directory as target cannot be opened as a file, so it gives the create code.
  EXPECT_EQ(CodeOf(writer->WriteFile(dir.path(), Inner{})), "ErrJSONFileCreateError");

  const std::string path = dir.Write("cfg.json", "{\"keep\": 1}\n");
  const nlohmann::json nan = {{"x", std::nan("")}};
  // NaN fails before any file is touched, so the old content and the single directory entry
  // remain.
  EXPECT_EQ(CodeOf(writer->WriteFile(path, nan)), "ErrJSONFailedToSerialize");
  EXPECT_EQ(dir.Read("cfg.json"), "{\"keep\": 1}\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(JsonFiles, FailedWriteKeepsTheOldFile) {
  // A file size limit makes the write fail the way a full disk does, without needing one.
  const std::string path = dir.Write("cfg.json", "{\"keep\": 1}\n");
  struct rlimit old {};
  ::getrlimit(RLIMIT_FSIZE, &old);
  // SIGXFSZ is ignored so that passing the 8-byte limit makes the write return an error instead of
  // ending the test process. The limit and the handler are restored before any expectation runs.
  auto* oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit tiny = old;
  tiny.rlim_cur = 8;
  ::setrlimit(RLIMIT_FSIZE, &tiny);
  const Error err = writer->WriteFile(path, Inner{"longer than eight bytes", 0});
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(CodeOf(err), "ErrJSONFailedToSerialize");
  // The message names the target path, not the temporary file, and the failure is reported under
  // the serialize code rather than the create code.
  EXPECT_EQ(InnerOf(err), "write " + path + ": file too large");
  EXPECT_EQ(dir.Read("cfg.json"), "{\"keep\": 1}\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

  if (::geteuid() != 0) {  // root may write any file
    ::chmod(path.c_str(), 0444);
    // A read-only target is refused with the create code and left as it was.
    EXPECT_EQ(CodeOf(writer->WriteFile(path, Inner{})), "ErrJSONFileCreateError");
    EXPECT_EQ(dir.Read("cfg.json"), "{\"keep\": 1}\n");
  }
}

// In a folder others may write, a link at the file's name is each operation's coded error and the
// link's target stays as it was; anything but a regular file, or a file over the bound, is the
// read error at once.
TEST_F(JsonFiles, FilesOnlyThePluginSteers) {
  const std::string outside = dir.Write("outside.json", "{\"a\": \"root only\"}\n");
  // Mode 01777 makes the folder writable by all, with the sticky bit set.
  const std::string shared = dir.Mkdir("shared");
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::string link = shared + "/cfg.json";
  std::filesystem::create_symlink(outside, link);
  const std::string why =
      "open " + link + ": not following a symbolic link in a folder that others may write";
  Inner read;
  Error err = reader->ReadFile(&read, link);
  // Reading and writing report the same inner message, and the failed read leaves the record
  // empty.
  EXPECT_EQ(CodeOf(err), "JSONFilePermissionDenied");
  EXPECT_EQ(InnerOf(err), why);
  EXPECT_EQ(read.A, "");
  err = writer->WriteFile(link, Inner{"planted", 1});
  EXPECT_EQ(CodeOf(err), "ErrJSONFileCreateError");
  EXPECT_EQ(InnerOf(err), why);
  EXPECT_EQ(dir.Read("outside.json"), "{\"a\": \"root only\"}\n");
  EXPECT_TRUE(std::filesystem::is_symlink(link));

  ASSERT_EQ(::mkfifo(dir.Path("fifo.json").c_str(), 0600), 0);
  // The FIFO is refused at open with "not a regular file", so the read returns without waiting for
  // data. Writing to it is refused too.
  err = reader->ReadFile(&read, dir.Path("fifo.json"));
  EXPECT_EQ(CodeOf(err), "JSONInvalidFilePathOrUnableToRead");
  EXPECT_EQ(InnerOf(err), "open " + dir.Path("fifo.json") + ": not a regular file");
  EXPECT_EQ(CodeOf(writer->WriteFile(dir.Path("fifo.json"), Inner{})), "ErrJSONFileCreateError");

  // The text alone is kMaxFileBytes long, so the whole file passes the bound by the 8 bytes of the
  // surrounding object and is refused when read.
  const std::string big = dir.Write("big.json", "{\"a\": \"" + std::string(json::kMaxFileBytes, 'x') + "\"}");
  err = reader->ReadFile(&read, big);
  EXPECT_EQ(CodeOf(err), "JSONInvalidFilePathOrUnableToRead");
  EXPECT_EQ(InnerOf(err), "read " + big + ": file larger than 1048576 bytes");
}

}  // namespace
}  // namespace jsontest
