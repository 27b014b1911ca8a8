// Control ids of the uninstaller's windows, shared by the windows and by the
// tests that drive them with window messages.
#pragma once

namespace unin::ids {

// UninstQuestion
inline constexpr int QuestionPicture = 101;
inline constexpr int QuestionTitle = 102;
inline constexpr int QuestionYes = 103;
inline constexpr int QuestionNo = 104;

// Notice2
inline constexpr int NoticePicture = 201;
inline constexpr int NoticeLabel = 202;
inline constexpr int NoticeOk = 203;

// SysBackupFiles
inline constexpr int BackupLabel1 = 301;
inline constexpr int BackupLabel2 = 302;
inline constexpr int BackupRestore = 303;
inline constexpr int BackupNoRestore = 304;

// UninstallRemainingFiles
inline constexpr int RemainingTitle = 401;
inline constexpr int RemainingList = 402;
inline constexpr int RemainingRemove = 403;
inline constexpr int RemainingKeep = 404;

// UninstallRemainConfirm
inline constexpr int ConfirmPicture = 501;
inline constexpr int ConfirmLabel = 502;
inline constexpr int ConfirmNo = 503;
inline constexpr int ConfirmYes = 504;

// UninstallComplete
inline constexpr int CompleteLabel = 601;
inline constexpr int CompleteReboot = 602;
inline constexpr int CompleteOk = 603;
inline constexpr int CompleteRestartNow = 604;

}  // namespace unin::ids
