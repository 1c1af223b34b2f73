#pragma once
// The profile panel: the local player's round picture and name on the left, and his statistics in
// three sections (online, alone, against the computer) in a column on the right that scrolls when
// it is taller than the panel. In a dialog the texts are dark on the dialog's light box; on its own
// the panel lays a dark veil under itself. Main thread only.
#include <memory>
#include <string>
#include <utility>

#include "engine/core/math/Size.h"
#include "engine/scene/Node.h"
#include "game/services/state/GameState.h"

class GUILabel;
class XJPlayerModel;

class XJProfileNode : public dk::Node {
public:
    // A panel in a new dialog with a close icon, shown animated; the dialog stack keeps it.
    static void showDialog(const std::shared_ptr<XJPlayerModel>& player, const GameState::GameStats& stats);

    explicit XJProfileNode(bool inDialog) : inDialog_(inDialog) {}
    ~XJProfileNode() override;

    bool initWithSize(const dk::Size& size, const std::shared_ptr<XJPlayerModel>& player,
                      const GameState::GameStats& stats);

    // A section title right-aligned at three quarters of a row of width `width`.
    static dk::Node* makeSectionTitle(const std::string& text, bool inDialog, float width);
    // "label:" ending at three quarters of the row, the value just after it.
    static dk::Node* makeStatRow(const std::pair<std::string, std::string>& row, bool inDialog, float width);

    bool isInDialog() const { return inDialog_; }
    // The round picture, the name and the column (the stack, or the scroll view holding it).
    dk::Node* getAvatar() const { return avatar_; }
    GUILabel* getNameLabel() const { return nameLabel_; }
    dk::Node* getColumn() const { return column_; }
    dk::Node* getStack() const { return stack_; }
    int getRowCount() const { return rowCount_; }

private:
    bool inDialog_ = false;
    dk::Node* avatar_ = nullptr;  // child, or null
    GUILabel* nameLabel_ = nullptr;  // child, or null
    dk::Node* column_ = nullptr;  // child
    dk::Node* stack_ = nullptr;  // the column, or inside it
    int rowCount_ = 0;
};
