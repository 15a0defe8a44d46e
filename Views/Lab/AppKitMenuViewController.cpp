/*
 * Creates the mock-up view lazily on first request and keeps it in a guarded pointer, so a view
 * later deleted by its new parent reads as null. The destructor deletes the view only when nothing
 * has taken it as a child.
 */
#include "Views/Lab/AppKitMenuViewController.h"

#include "Views/Lab/AppKitMenuView.h"

namespace tavirel {

AppKitMenuViewController::AppKitMenuViewController(TavirelModel& model, AppKitMenuCommands commands, QObject* parent)
    : QObject(parent)
    , model_(model)
    , commands_(std::move(commands))
{
}

AppKitMenuViewController::~AppKitMenuViewController()
{
    // A view nobody took is ours to remove.
    if (view_ && !view_->parent())
        delete view_.data();
}

AppKitMenuView* AppKitMenuViewController::view()
{
    if (!viewLoaded_) {
        // The flag is set once, so a view that has been destroyed is never rebuilt and view() then
        // returns null.
        viewLoaded_ = true;
        view_ = new AppKitMenuView(model_, commands_);
    }
    return view_.data();
}

bool AppKitMenuViewController::runSmokeTest()
{
    AppKitMenuView* menu = view();
    return menu && menu->runSmokeTest();
}

} // namespace tavirel
