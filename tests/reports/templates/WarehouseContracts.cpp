// The templates of the warehouse documents and reports: what their
// routines touch.
#include "tests/reports/templates/TemplateContract.h"

namespace kel::test {
namespace {
const ContractRows rows{};
} // namespace
} // namespace kel::test
