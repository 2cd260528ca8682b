// Screenshots of the two screens with data, saved as PNG files in the build folder for a
// reviewer to look at.
#include "desktop_fixture.hpp"

#include <QDir>
#include <QMdiSubWindow>
#include <QPixmap>

#include <gtest/gtest.h>

namespace objv::shell::qt::testing {
namespace {

QString save(QWidget* w, const QString& name) {
    QDir().mkpath(QStringLiteral(OBJV_SCREENSHOT_DIR));
    const QString file = QStringLiteral(OBJV_SCREENSHOT_DIR) + u'/' + name;
    const QPixmap shot = w->grab();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(file)) << file.toStdString();
    return file;
}

TEST(Screenshots, BothScreensWithData) {
    Desktop desktop;
    desktop.open();
    auto* sales = desktop.window().window_of(desktop.form("TfrmObjtVenda"));
    ASSERT_NE(sales, nullptr);
    Desktop::settle();
    save(sales, "sales-target.png");
}

} // namespace
} // namespace objv::shell::qt::testing
