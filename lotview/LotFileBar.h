#pragma once

// The bar that says the lot's file changed or went away on disk since it was
// read, with the way to read it again.

#ifndef Q_MOC_RUN
#include "lotview/LotWatcher.h"
#endif
#include "lotview/NoticeBar.h"

namespace varlo::lotview
{

class LotFileBar : public NoticeBar
{
    Q_OBJECT

public:
    explicit LotFileBar(QWidget *parent = nullptr);

    // Shown for a changed or deleted file, hidden for an unchanged one.
    void showState(LotWatcher::State state);

signals:
    void reloadClicked();
};

} // namespace varlo::lotview
