#pragma once
// The tests' fake command environment, scripted from fuzz input.
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "common/env/unicode_space.h"
#include "common/exception/error.h"
#include "fuzz/support/piece_reader.h"
#include "testkit/fake_env.h"

namespace fuzz {

// An environment whose files hand out their content in pieces, as a pipe does.
inline std::shared_ptr<testkit::FakeEnv> PiecewiseEnv() {
  auto env = std::make_shared<testkit::FakeEnv>();
  env->fileReader = [](std::string content) { return std::make_unique<PieceReader>(std::move(content)); };
  return env;
}

// `command` prints `text`, trimmed as the real service trims so that the collectors meet only
// what they can meet there; with `fails` it fails instead, with `text` as its error text.
inline void Script(testkit::FakeEnv& env, const std::string& command, std::string_view text, bool fails) {
  if (fails) {
    env.Command(command, "", common::exception::Plain(std::string(text)));
  } else {
    env.Command(command, std::string(common::env::TrimSpace(text)));
  }
}

}  // namespace fuzz
