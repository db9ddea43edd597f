#pragma once
// Drives nested modal windows from a test: each step runs once with the next
// modal window that comes up (a window inside a window inside ...).
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <set>

namespace ded::test {

class ModalSteps {
public:
    using Step = std::function<void(QWidget *modal)>;

    // Runs `open` (which shows the first window); each step gets the next new
    // modal window in turn. Returns how many steps ran.
    int run(std::vector<Step> steps, const std::function<void()> &open)
    {
        size_t next = 0;
        std::set<QWidget *> seen;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || seen.count(modal) || next >= steps.size())
                return;
            seen.insert(modal);
            Step step = steps[next++];
            step(modal);
        });
        timer.start();
        open();
        timer.stop();
        return int(next);
    }
};

} // namespace ded::test
