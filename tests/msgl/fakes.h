/*
 * Scripted collaborators shared by the handler and listener tests. FakeProvider and FakeUptime
 * return whatever record and error a test sets; FakeProvider also records each context's
 * transaction id. FakeHandler routes all three operations through one Script and records the
 * operation names in call order.
 */
#pragma once
// Scripted collaborators of the route handlers and the listener.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/handler.h"
#include "sysstate/model/collectors.h"
#include "sysstate/model/provider.h"

namespace msgl {

using common::exception::Error;
using common::plugin::protocol::Request;
using common::plugin::protocol::Response;

class FakeProvider final : public sysstate::model::Provider {
 public:
  std::pair<std::shared_ptr<systemState::SystemStateCollection>, Error> Process(
      const systemState::SystemstateContext& context) override {
    // Records the id so tests can check that the handler passed on the request's X-Request-Id.
    transactions.push_back(context.Transaction.TransactionID);
    return {record, err};
  }
  std::shared_ptr<systemState::SystemStateCollection> record;
  Error err;
  std::vector<std::string> transactions;
};

class FakeUptime final : public sysstate::model::Uptime {
 public:
  std::pair<std::shared_ptr<systemState::SystemStateCollection>, Error> Info() override {
    return {record, err};
  }
  std::shared_ptr<systemState::SystemStateCollection> record;
  Error err;
};

// A handler whose three operations record their call and give the scripted answer.
class FakeHandler final : public model::Handler {
 public:
  using Script = std::function<std::pair<std::unique_ptr<Response>, Error>(Request&)>;

  std::pair<std::unique_ptr<Response>, Error> HandleConfig(Request& r) override {
    // Each operation records a fixed name ("config", "sysstate", "uptime") that the listener tests
    // compare against.
    return answer("config", r);
  }
  std::pair<std::unique_ptr<Response>, Error> HandleSysstate(Request& r) override {
    return answer("sysstate", r);
  }
  std::pair<std::unique_ptr<Response>, Error> HandleSystemUptime(Request& r) override {
    return answer("uptime", r);
  }

  Script script;
  std::vector<std::string> calls;

 private:
  // script must be set before any call; calling an empty std::function throws
  // std::bad_function_call.
  std::pair<std::unique_ptr<Response>, Error> answer(const std::string& name, Request& r) {
    calls.push_back(name);
    return script(r);
  }
};

}  // namespace msgl
