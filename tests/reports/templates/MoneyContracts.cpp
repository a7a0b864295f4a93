// The templates of the money documents, the customers' statements and
// cards: what their routines touch.
#include "tests/reports/templates/TemplateContract.h"

namespace kel::test {
namespace {
const ContractRows rows{};
} // namespace
} // namespace kel::test
