#pragma once
// The one process-wide text that every log call passes as its transaction.
#include <string>

namespace model {

// "systemstate-plugin" until SetLogTransaction is called.
const std::string& LogTransaction();

// Replaces the text for every later log call. Not synchronised: set it only while a single thread
// runs.
void SetLogTransaction(std::string transaction);

}  // namespace model
