/*
 * Holds the log transaction text in a function-local static, built with its default on first use
 * whatever the static initialisation order.
 */
#include "model/log_transaction.h"

#include <utility>

namespace model {
namespace {

std::string& Current() {
  static std::string transaction = "systemstate-plugin";
  return transaction;
}

}  // namespace

const std::string& LogTransaction() { return Current(); }

void SetLogTransaction(std::string transaction) { Current() = std::move(transaction); }

}  // namespace model
