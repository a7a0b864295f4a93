#pragma once

#include <QObject>

namespace kel::fiscal {

// Keeps the user's clicks and keys from every window while the driver
// waits with the event loop running: a click then would start a second
// print or a second query in the middle of this one. The events are
// dropped, not kept for later, so nothing fires once the wait is over.
class TUserInputBlocker : public QObject {
public:
    TUserInputBlocker();
    ~TUserInputBlocker() override;

protected:
    bool eventFilter(QObject*, QEvent* Event) override;
};

} // namespace kel::fiscal
