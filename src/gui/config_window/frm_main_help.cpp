// The Help menu and the maker's web page: the instructions document in the
// configuration folder, the About window, and the page behind the pictures.
#include "ini/join_path.h"
#include "config_window/frm_about.h"
#include "config_window/frm_main.h"
#include "config_window/maker_page.h"
#include "config_window/message_texts.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QUrl>

namespace {

const QString instructionsName = QStringLiteral("模块地址及参数设置方法.doc");

// The document is handed to the desktop as a file, never as a command line,
// so no character of the folder's name can run anything.
void openInstructions(Platform& platform, const QString& folder)
{
    const QString path = joinPath(folder, instructionsName);
    if (!QFileInfo(path).isFile()) {
        platform.messageBox(QStringLiteral("  %1  该文件不存在   ").arg(instructionsName), noticeTitle(),
                            Platform::Icon::Information);
        return;
    }
    if (!platform.openDocument(path))
        platform.messageBox(QStringLiteral("  没有可以打开该文件的应用程序：\n%1  ").arg(path), noticeTitle(),
                            Platform::Icon::Information);
}

} // namespace

void FrmMain::mnuHelpSel_Click(int index)
{
    if (index == 0) {
        openInstructions(platform_, Text2->text());
    } else if (index == 1) {
        if (!frmabout_) {
            frmabout_ = new FrmAbout(this);
            connect(frmabout_, &FrmAbout::makerPageRequested, this, &FrmMain::openMakerPage);
        }
        // A window already up may lie behind the main window.
        if (frmabout_->isVisible())
            frmabout_->raise();
        frmabout_->show();
    }
}

void FrmMain::Picture1_Click()
{
    openMakerPage();
}

void FrmMain::openMakerPage()
{
    const QUrl address(QString::fromUtf8(makerPageAddress));
    if (!platform_.openWebPage(address))
        platform_.messageBox(QStringLiteral("  无法打开浏览器，请手动访问：\n%1  ").arg(address.toString()),
                             noticeTitle(), Platform::Icon::Information);
}
