#pragma once
// Least stand-in for the modal dialog stack until the match presentation lands: shown dialogs are
// children of their parent and stacked; closing one runs its dismiss function with the result.
#include <functional>
#include <vector>

#include "engine/scene/Node.h"

class XJDialog : public dk::Node {
public:
    ~XJDialog() override;

    // The most recently shown dialog still open, or null.
    static XJDialog* getTopDialog();
    static int getOpenCount() { return static_cast<int>(stack().size()); }

    // Adds the dialog to the parent, on top of the stack.
    virtual void show(bool animated, dk::Node* parent);
    // Off the stack and out of its parent; then the dismiss function learns the result.
    void close(bool animated, int result);
    bool isOpen() const;

    void setDismissFunction(std::function<void(int result)> dismiss) { onDismiss = std::move(dismiss); }
    int getCloseResult() const { return closeResult_; }

    // Learns the close result.
    std::function<void(int result)> onDismiss;

protected:
    XJDialog() = default;

private:
    static std::vector<XJDialog*>& stack();
    int closeResult_ = 0;
};
