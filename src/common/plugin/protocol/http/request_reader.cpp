#include "common/plugin/protocol/http/request_reader.h"

#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <string>
#include <string_view>

#include "common/format/format.h"
#include "common/plugin/protocol/http/text.h"

namespace common::plugin::protocol::http {
namespace {

namespace beast = boost::beast::http;
using boost::system::error_code;
using common::exception::Plain;

// Length of "HTTP/" digit "." digit.
constexpr std::size_t kVersionLength = 8;
// The shortest end of a chunked body, "0\r\n\r\n". Once the parser has met the last chunk it takes
// at least this much again (and asserts it); fewer bytes can never end the body anyway.
constexpr std::size_t kShortestChunkedEnd = 5;

std::string_view View(boost::beast::string_view s) { return {s.data(), s.size()}; }

// The request stream after its header: hands out the body, decoded from its framing, as it is
// read. Bytes read from the input but not yet taken by the parser wait in pending_.
class requestReader final : public common::io::ReadCloser {
 public:
  explicit requestReader(std::shared_ptr<common::io::Reader> in) : in_(std::move(in)) {
    parser_.header_limit(kMaxHeaderBytes);
    parser_.body_limit(kMaxBodyBytes);
  }

  // Reads through the empty line that ends the header. The parser sees the header only once it is
  // whole (or the input ended): a version can be judged only at its line's end, the parser judges
  // what it is first given more eagerly than what comes later, and a request must get the same
  // answer however its bytes were split.
  Error ReadHeader() {
    for (;;) {
      if (!pending_.empty() && (eof_ || HeaderBuffered())) {
        if (consumed_ == 0) WidenVersion();
        const error_code ec = Put();
        if (ec && ec != beast::error::need_more) return HeaderError(ec);
        // The parser wants eight bytes of version even where the line ends sooner, and then looks
        // for the header's end only after the bytes it had: with the whole header here, asking for
        // more means a version too short to be one.
        if (ec == beast::error::need_more && consumed_ == 0 && HeaderBuffered()) {
          return HeaderError(beast::error::bad_version);
        }
        if (parser_.is_header_done()) return CheckFraming();
      }
      if (eof_) return Plain(consumed_ + pending_.size() == 0 ? "EOF" : "unexpected EOF");
      if (consumed_ + pending_.size() >= kMaxHeaderBytes) return HeaderTooLarge();
      if (Error err = Fill()) return err;
    }
  }

  std::string Target() const {
    const auto target = parser_.get().target();
    return {target.data(), target.size()};
  }

  Headers ReceivedHeaders() const {
    Headers headers;
    for (const auto& field : parser_.get()) {
      headers[CanonicalHeaderKey(View(field.name_string()))].emplace_back(View(field.value()));
    }
    return headers;
  }

  std::pair<std::size_t, Error> Read(char* buf, std::size_t n) override {
    if (closed_) return {0, Plain("read on closed body")};
    if (failed_) return {0, failed_};
    std::size_t got = 0;
    while (got == 0 && n > 0 && !parser_.is_done()) {
      if (pending_.size() >= (parser_.chunked() ? kShortestChunkedEnd : 1)) {
        auto& body = parser_.get().body();
        body.data = buf;
        body.size = n;
        const error_code ec = Put();
        got = n - body.size;
        body.data = nullptr;
        if (ec && ec != beast::error::need_more && ec != beast::error::need_buffer) {
          failed_ = BodyError(ec);
          break;
        }
        if (got > 0 || parser_.is_done()) break;
      }
      // Only a chunk-size line or the trailer is waiting for its end here.
      if (pending_.size() >= kMaxHeaderBytes) {
        failed_ = Plain("malformed chunked encoding: chunk line or trailer too long");
        break;
      }
      failed_ = Fill();
      if (failed_) break;
      if (eof_) {
        failed_ = Plain("unexpected EOF");
        break;
      }
    }
    // Bytes decoded before a failure are handed out first; the failure comes with the next read.
    if (got > 0) return {got, nullptr};
    return {0, failed_};
  }

  Error Close() override {
    closed_ = true;
    in_.reset();
    pending_ = std::string();
    return nullptr;
  }

 private:
  // Appends the next piece of input to pending_; sets eof_ at the end of the input.
  Error Fill() {
    const std::size_t old = pending_.size();
    pending_.resize(old + kReadBufferBytes);
    const auto [n, err] = in_->Read(pending_.data() + old, kReadBufferBytes);
    pending_.resize(old + n);
    eof_ = n == 0 && err == nullptr;
    return err;
  }

  // The parser takes versions 1.0 and 1.1 only; the request line may carry any "HTTP/" digit "."
  // digit, which is read as 1.1. It is replaced in place, once the line is complete, and put back
  // for error messages.
  void WidenVersion() {
    if (widenedAt_ != std::string::npos) return;
    const std::size_t eol = pending_.find('\n');
    if (eol == std::string::npos || eol < kVersionLength + 1) return;
    const std::size_t end = pending_[eol - 1] == '\r' ? eol - 1 : eol;
    if (end < kVersionLength + 1 || pending_[end - kVersionLength - 1] != ' ') return;
    const std::string_view version(pending_.data() + end - kVersionLength, kVersionLength);
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!version.starts_with("HTTP/") || !digit(version[5]) || version[6] != '.' || !digit(version[7]))
      return;
    if (version == "HTTP/1.0" || version == "HTTP/1.1") return;
    widenedAt_ = end - 3;
    widenedFrom_ = pending_.substr(widenedAt_, 3);
    pending_.replace(widenedAt_, 3, "1.1");
  }

  // Whether the empty line that ends the header has arrived. Only the bytes added since the last
  // look are searched, so that a header sent a byte at a time costs no more than one sent whole.
  bool HeaderBuffered() {
    if (consumed_ > 0 || headerBuffered_) return true;
    constexpr std::string_view kEnd = "\r\n\r\n";
    headerBuffered_ =
        pending_.find(kEnd, searched_ < kEnd.size() ? 0 : searched_ - kEnd.size()) != std::string::npos;
    searched_ = pending_.size();
    return headerBuffered_;
  }

  // Hands pending_ to the parser and drops what it took.
  error_code Put() {
    error_code ec;
    const std::size_t used = parser_.put(boost::asio::const_buffer(pending_.data(), pending_.size()), ec);
    pending_.erase(0, used);
    consumed_ += used;
    return ec;
  }

  Error CheckFraming() {
    // A coding other than chunked last leaves the body length unknown (RFC 7230 3.3.3); guessing
    // would hand the handler a wrong body.
    const auto& message = parser_.get();
    const auto coding = message.find(beast::field::transfer_encoding);
    if (coding != message.end() && !parser_.chunked()) {
      return Plain("unsupported transfer encoding: " + Quote(View(coding->value())));
    }
    parser_.eager(true);
    return nullptr;
  }

  // While the header is incomplete pending_ still starts with the request line.
  Error HeaderError(const error_code& ec) {
    if (widenedAt_ != std::string::npos && consumed_ == 0) pending_.replace(widenedAt_, 3, widenedFrom_);
    std::string_view line = pending_;
    if (const auto eol = line.find('\n'); eol != std::string_view::npos) line = line.substr(0, eol + 1);
    if (line.ends_with("\r\n")) line.remove_suffix(2);
    if (ec == beast::error::bad_method || ec == beast::error::bad_target) {
      return Plain("malformed HTTP request " + Quote(line));
    }
    if (ec == beast::error::bad_version) {
      std::string_view version = line;
      for (int i = 0; i < 2 && version.find(' ') != std::string_view::npos; ++i) {
        version.remove_prefix(version.find(' ') + 1);
      }
      return Plain("malformed HTTP version " + Quote(version));
    }
    if (ec == beast::error::header_limit) return HeaderTooLarge();
    if (ec == beast::error::body_limit) return BodyError(ec);
    return Plain("malformed HTTP header: " + ec.message());
  }

  static Error HeaderTooLarge() {
    return Plain(common::format::Sprintf("HTTP request header larger than %d bytes", kMaxHeaderBytes));
  }

  static Error BodyError(const error_code& ec) {
    if (ec == beast::error::body_limit) {
      return Plain(common::format::Sprintf("HTTP request body larger than %d bytes", kMaxBodyBytes));
    }
    return Plain("malformed chunked encoding: " + ec.message());
  }

  std::shared_ptr<common::io::Reader> in_;
  beast::request_parser<beast::buffer_body> parser_;
  std::string pending_;
  std::size_t consumed_ = 0;
  std::size_t searched_ = 0;  // bytes of pending_ searched for the header's end
  bool headerBuffered_ = false;
  std::size_t widenedAt_ = std::string::npos;  // where WidenVersion replaced the version digits
  std::string widenedFrom_;
  bool eof_ = false;
  bool closed_ = false;
  Error failed_;
};

}  // namespace

std::pair<std::unique_ptr<Request>, Error> ReadRequest(std::shared_ptr<common::io::Reader> in) {
  auto reader = std::make_unique<requestReader>(std::move(in));
  if (Error err = reader->ReadHeader()) return {nullptr, err};
  auto request = NewRequest();
  request->Path = reader->Target();
  request->Headers = reader->ReceivedHeaders();
  if (const auto host = request->Headers.find("Host");
      host != request->Headers.end() && host->second.size() > 1) {
    return {nullptr, Plain("too many Host headers")};
  }
  request->Body = std::move(reader);
  return {std::move(request), nullptr};
}

}  // namespace common::plugin::protocol::http
