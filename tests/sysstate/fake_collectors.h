#pragma once
// Scripted collaborators of the collection pipeline, each noting its call in a shared journal.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sysstate/checksum/handler.h"
#include "sysstate/model/collectors.h"

namespace sysstate {

// A collector whose Info notes `name` in `journal`, runs `raise` when set, then answers `result`.
template <class Interface>
class FakeCollector final : public Interface {
 public:
  using Result = decltype(std::declval<Interface&>().Info());

  FakeCollector(std::string name, std::vector<std::string>& journal)
      : name_(std::move(name)), journal_(journal) {}
  Result Info() override {
    journal_.push_back(name_);
    if (raise) raise();
    return result;
  }

  Result result;
  std::function<void()> raise;

 private:
  std::string name_;
  std::vector<std::string>& journal_;
};

// A change detector that answers `answer` and keeps the record it was asked about.
class FakeDetector final : public checksum::Handler {
 public:
  explicit FakeDetector(std::vector<std::string>& journal) : journal_(journal) {}
  checksum::ChangeState ValidateDataChanged(
      const std::shared_ptr<systemState::SystemStateCollection>& record) override {
    journal_.push_back("ValidateDataChanged");
    seen = record;
    if (raise) raise();
    return answer;
  }

  checksum::ChangeState answer{true, false, nullptr};
  std::shared_ptr<systemState::SystemStateCollection> seen;
  std::function<void()> raise;

 private:
  std::vector<std::string>& journal_;
};

}  // namespace sysstate
