#include "masters/Masters.h"

#include "core/shell/WindowRegistry.h"
#include "masters/items/frmBatchPriceUpdater.h"
#include "masters/items/frmCategory.h"
#include "masters/items/frmManufacturer.h"
#include "masters/items/frmNewItem.h"
#include "masters/items/frmProductList.h"
#include "masters/items/frmSubWindow.h"

namespace masters {

namespace {

template <typename W>
W* reuse(QWidget* existing)
{
    if (auto* w = qobject_cast<W*>(existing))
        return w;
    return new W;
}

} // namespace

void registerItemWindows()
{
    // The item picker: one instance for the whole program.
    shell::registerWindow("frmSubWindow", [](const shell::WindowRequest&, QWidget*) -> QWidget* {
        frmSubWindow* p = frmSubWindow::instance();
        p->ShowMe(0);
        return p;
    });
    // Filled at login, after the company is opened.
    shell::registerCommand("PreloadItemPicker", [] { frmSubWindow::instance()->ReloadData(); });

    // Item master. The menu item "Item..." only shows the window (key "frmNewItem");
    // an edit request (editMode with refId) shows that item; any other key a new item.
    shell::registerWindow("frmNewItem", [](const shell::WindowRequest& req, QWidget* existing) -> QWidget* {
        auto* w = reuse<frmNewItem>(existing);
        if (req.key == "frmNewItem")
            return w;
        if (!w->LoadWindow(!req.editMode, req.editMode ? req.refId : 0)) {
            if (w != existing)
                delete w;
            return nullptr;
        }
        return w;
    });
    // Categories: the dispatcher opens a fresh window (its rights check already ran);
    // an edit request shows that category.
    shell::registerWindow("frmCategory", [](const shell::WindowRequest& req, QWidget* existing) -> QWidget* {
        auto* w = reuse<frmCategory>(existing);
        if (req.editMode && !w->LoadWindow(true, req.refId)) {
            if (w != existing)
                delete w;
            return nullptr;
        }
        return w;
    });
    shell::registerWindow("frmManufacturer", [](const shell::WindowRequest& req, QWidget* existing) -> QWidget* {
        auto* w = reuse<frmManufacturer>(existing);
        if (req.editMode)
            w->LoadWindow(true, req.refId);
        else if (w != existing)
            w->LoadWindow(false, 0);
        return w;
    });
    shell::registerWindow("frmProductList", [](const shell::WindowRequest&, QWidget* existing) -> QWidget* {
        return reuse<frmProductList>(existing);
    });
    shell::registerWindow("frmBatchPriceUpdater", [](const shell::WindowRequest&, QWidget* existing) -> QWidget* {
        return reuse<frmBatchPriceUpdater>(existing);
    });
}

} // namespace masters
