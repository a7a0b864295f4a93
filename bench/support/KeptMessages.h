#pragma once
// The messages a window would show while a benchmark drives it (a refused
// file, a failed save), kept to be printed and answered OK, so that nothing
// waits for a click.
#include "ui/MessageSink.h"

#include <QStringList>
#include <QWidget>

namespace kel::bench {

class TKeptMessages : public kel::ui::MessageSink {
public:
    QStringList Texts;
    kel::ui::DialogAnswer show(const kel::ui::DialogRequest& Request) override
    {
        Texts << Request.text;
        return {kel::ui::ModalResult::OK};
    }
    QWidget* showNonModal(const kel::ui::DialogRequest&) override { return new QWidget; }
};

} // namespace kel::bench
