// The Qt tests run in one QApplication on the offscreen platform unless a display is chosen.
#include "objv/shell/qt/translations.hpp"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // As the shell starts: Qt's own texts in Portuguese.
    objv::shell::qt::install_translations();
    return RUN_ALL_TESTS();
}
