// Linked into the test programs of the popup and the tour: from before main, a Qt warning or critical
// message during a test fails it.
#include "support/QtWarningFailure.h"

namespace {

const bool qtWarningsFailTests = [] {
    tavirel::test::failTestsOnQtWarnings();
    return true;
}();

} // namespace
