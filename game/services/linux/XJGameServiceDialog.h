#pragma once
// The game service's own screens on a platform that has none: a dialog with a title and a
// scrolling list of rows, either leaderboard scores (rank, name, score, the local player's in
// green) under a heading per leaderboard, or achievements (title and a done mark). It tells its
// owner once when it goes away, whether closed or freed with its scene.
#include <functional>
#include <string>
#include <vector>

#include "game/gui/dialogs/XJNodeDialog.h"

namespace dk::ui {
class ListView;
}

class XJGameServiceDialog : public XJNodeDialog {
public:
    struct Row {
        enum class Kind { heading, score, achievement, note };
        Kind kind = Kind::note;
        // Score rows: the rank as shown ("1"), the player's name and the score as shown.
        // Achievement rows: the title in `name`. Headings and notes: their text in `name`.
        std::string rank;
        std::string name;
        std::string value;
        // A score of the local player.
        bool highlighted = false;
        // An achievement reached.
        bool done = false;
    };

    // The title is the upper-cased text of `titleKey`; the rows' texts are shown as given. Null
    // when the dialog cannot be built.
    static XJGameServiceDialog* create(const std::string& titleKey, const std::vector<Row>& rows);
    ~XJGameServiceDialog() override;

    bool initWithRows(const std::string& titleKey, const std::vector<Row>& rows);
    void close(bool animated, int result) override;

    const std::string& getTitle() const { return title_; }
    dk::ui::ListView* getList() const { return list_; }

    // Called once, when the dialog closes or, never closed, is freed.
    std::function<void()> onClosed;

    // Rows and text in GUI units (0.04 x the visible height).
    static constexpr float kRowHeight = 1.7f;
    static constexpr float kTitleHeight = 2.6f;

private:
    XJGameServiceDialog() = default;
    void tellClosed();

    std::string title_;
    dk::ui::ListView* list_ = nullptr;  // child of the box
};
