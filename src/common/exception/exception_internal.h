#pragma once
// Construction of coded errors with every field given; New is the only caller in the product.
#include "common/exception/exception.h"

namespace common::exception {

ExceptionPtr newException(std::string code, Error inner, std::shared_ptr<const Stack> callers,
                          std::shared_ptr<const Attributes> data);

}  // namespace common::exception
