#include "l10n/MessageIds.h"

#include <QtGlobal>

namespace quillmora {

// The ids of the catalogue in MessageKey order; the //% lines are the English source texts that
// lupdate collects (target update_translations).
// A //% line is one source text: it must not be wrapped.
// clang-format off
const char* const kMessageIds[] = {
    //% "Settings"
    QT_TRID_NOOP("settingsTitle"),
    //% "Language"
    QT_TRID_NOOP("languageTitle"),
    //% "English"
    QT_TRID_NOOP("languageEnglish"),
    //% "German"
    QT_TRID_NOOP("languageGerman"),
    //% "Setup"
    QT_TRID_NOOP("setupTitle"),
    //% "Watch folder"
    QT_TRID_NOOP("watchFolderLabel"),
    //% "Choose folder"
    QT_TRID_NOOP("chooseFolderButton"),
    //% "Include subfolders"
    QT_TRID_NOOP("includeSubfoldersLabel"),
    //% "Photos"
    QT_TRID_NOOP("photosLabel"),
    //% "API key"
    QT_TRID_NOOP("apiKeyLabel"),
    //% "Load events"
    QT_TRID_NOOP("loadEventsButton"),
    //% "Target event"
    QT_TRID_NOOP("targetEventLabel"),
    //% "Target album (optional)"
    QT_TRID_NOOP("targetAlbumLabel"),
    //% "Error"
    QT_TRID_NOOP("errorPrefix"),
    //% "Save settings"
    QT_TRID_NOOP("saveSettingsButton"),
    //% "Settings saved"
    QT_TRID_NOOP("settingsSavedMessage"),
    //% "Missing API key. Please enter your API key."
    QT_TRID_NOOP("missingApiKeyMessage"),
    //% "The API key is disabled."
    QT_TRID_NOOP("apiKeyDisabledMessage"),
    //% "Invalid API key. Please check your key."
    QT_TRID_NOOP("invalidApiKeyMessage"),
    //% "Too many requests. Please wait and try again."
    QT_TRID_NOOP("tooManyRequestsMessage"),
    //% "QuillMora server error. Please try again later."
    QT_TRID_NOOP("serverErrorMessage"),
    //% "Could not reach the API. Please check your internet connection."
    QT_TRID_NOOP("apiUnreachableMessage"),
    //% "Could not load events. Please check your input."
    QT_TRID_NOOP("loadEventsFailedMessage"),
    //% "Watching status"
    QT_TRID_NOOP("watchingStatusTitle"),
    //% "Watching"
    QT_TRID_NOOP("watchingState"),
    //% "Paused"
    QT_TRID_NOOP("pausedState"),
    //% "Pause"
    QT_TRID_NOOP("pauseButton"),
    //% "Start"
    QT_TRID_NOOP("startButton"),
    //% "Setup not completed"
    QT_TRID_NOOP("setupNotCompletedTitle"),
    //% "Queue counters"
    QT_TRID_NOOP("queueCountersTitle"),
    //% "Queued"
    QT_TRID_NOOP("statusQueued"),
    //% "Uploading"
    QT_TRID_NOOP("statusUploading"),
    //% "Done"
    QT_TRID_NOOP("statusDone"),
    //% "Failed"
    QT_TRID_NOOP("statusFailed"),
    //% "Retry failed"
    QT_TRID_NOOP("retryFailedButton"),
    //% "Last uploads"
    QT_TRID_NOOP("lastUploadsTitle"),
    //% "No uploads yet"
    QT_TRID_NOOP("noUploadsYetMessage"),
    //% "Missing watch folder, API key, or target event."
    QT_TRID_NOOP("missingSetupMessage"),
    //% "Watch folder does not exist."
    QT_TRID_NOOP("watchFolderMissingMessage"),
    //% "No access to watch folder. Please reselect the folder."
    QT_TRID_NOOP("watchFolderNoAccessMessage"),
    //% "No file types selected."
    QT_TRID_NOOP("noFileTypesSelectedMessage"),
    //% "auto retry at %1"
    QT_TRID_NOOP("autoRetryAt"),
    //% "max retries reached"
    QT_TRID_NOOP("maxRetriesReached"),
    //% "&Settings…"
    QT_TRID_NOOP("settingsMenuAction"),
    //% "&Quit"
    QT_TRID_NOOP("quitMenuAction"),
    //% "&File"
    QT_TRID_NOOP("fileMenuTitle"),
    //% "Open menu"
    QT_TRID_NOOP("openMenuLabel"),
    //% "Back"
    QT_TRID_NOOP("backLabel"),
    //% "%1 of %2 · %3/s"
    QT_TRID_NOOP("uploadProgressLine"),
    //% "The settings could not be loaded."
    QT_TRID_NOOP("loadSettingsFailedMessage"),
    //% "Try again"
    QT_TRID_NOOP("retryButton"),
    //% "Replaced by a newer version"
    QT_TRID_NOOP("statusReplaced"),
    //% "File not ready (timeout)."
    QT_TRID_NOOP("fileNotReadyMessage"),
    //% "The file is no longer in the folder."
    QT_TRID_NOOP("fileGoneMessage"),
    //% "The file was replaced by a link or another kind of entry."
    QT_TRID_NOOP("notRegularFileMessage"),
    //% "Missing API key or target event."
    QT_TRID_NOOP("missingUploadTargetMessage"),
    //% "%1 files in the folder were not uploaded: they were there before watching began."
    QT_TRID_NOOP("skippedFilesMessage"),
    //% "Upload %1 files"
    QT_TRID_NOOP("uploadSkippedButton"),
    //% "The upload queue cannot be saved right now; it is kept in memory and saved as soon as that works again."
    QT_TRID_NOOP("queueNotStoredMessage"),
    //% "The saved upload queue was damaged and has been put aside; a new one was started."
    QT_TRID_NOOP("queueSetAsideMessage"),
    //% "Uploads are not finished"
    QT_TRID_NOOP("quitConfirmTitle"),
    //% "%1 files are still waiting or uploading. They will resume at the next start."
    QT_TRID_NOOP("quitConfirmText"),
    //% "Quit"
    QT_TRID_NOOP("quitButton"),
    //% "Keep running"
    QT_TRID_NOOP("keepRunningButton"),
    //% "1 file in the folder was not uploaded: it was there before watching began."
    QT_TRID_NOOP("skippedFileMessage"),
    //% "Upload 1 file"
    QT_TRID_NOOP("uploadSkippedFileButton"),
    //% "%1 of %2 · stalled, no data moving"
    QT_TRID_NOOP("uploadStalledLine"),
    //% "Settings saved, but the API key could not be stored in the system keychain. It is used until the app quits; enter it again after the next start."
    QT_TRID_NOOP("keyNotStoredMessage"),
    //% "The API key could not be read from the system keychain (it may be locked or unavailable)."
    QT_TRID_NOOP("keychainUnreadableMessage"),
    //% "The service refused the upload (HTTP %1)."
    QT_TRID_NOOP("uploadRefusedMessage"),
    //% "The connection broke off."
    QT_TRID_NOOP("connectionBrokeMessage"),
    //% "The connection stalled: the server stopped answering."
    QT_TRID_NOOP("connectionStalledMessage"),
    //% "The server's certificate could not be verified."
    QT_TRID_NOOP("certificateMessage"),
    //% "The upload was redirected in a way that is not safe and was stopped."
    QT_TRID_NOOP("redirectRefusedMessage"),
    //% "The file cannot be read (no permission)."
    QT_TRID_NOOP("fileUnreadableMessage"),
    //% "The upload failed."
    QT_TRID_NOOP("uploadFailedMessage"),
    //% "Pausing — finishing the current upload"
    QT_TRID_NOOP("pausingState"),
    //% "Watching — uploads are failing"
    QT_TRID_NOOP("watchingFailingState"),
    //% "Folder: %1"
    QT_TRID_NOOP("watchingFolderLine"),
    //% "Next try in %1 s"
    QT_TRID_NOOP("nextTryInSeconds"),
    //% "Next try in %1 min"
    QT_TRID_NOOP("nextTryInMinutes"),
    //% "Open folder"
    QT_TRID_NOOP("openFolderButton"),
    //% "Open QuillMora Folder Uploader"
    QT_TRID_NOOP("trayOpenAction"),
    //% "Still uploading"
    QT_TRID_NOOP("trayStillRunningTitle"),
    //% "QuillMora Folder Uploader keeps watching the folder. Quit it from this icon's menu."
    QT_TRID_NOOP("trayStillRunningMessage"),
    //% "%1 waiting"
    QT_TRID_NOOP("trayQueuedLine"),
    //% "Upload failed for good"
    QT_TRID_NOOP("notifyFailedTitle"),
    //% "%1: %2 Retry it from the status screen or the tray menu."
    QT_TRID_NOOP("notifyFailedMessage"),
    //% "Photos uploaded"
    QT_TRID_NOOP("notifyUploadedTitle"),
    //% "%1 files uploaded to the event."
    QT_TRID_NOOP("notifyUploadedMessage"),
    //% "Uploads"
    QT_TRID_NOOP("uploadOptionsTitle"),
    //% "Start, order and speed"
    QT_TRID_NOOP("uploadOptionsSubtitle"),
    //% "Start watching when the app starts"
    QT_TRID_NOOP("startAtLaunchOption"),
    //% "Open the app when I log in"
    QT_TRID_NOOP("startWithSessionOption"),
    //% "Upload photos before videos"
    QT_TRID_NOOP("photosFirstOption"),
    //% "A long video then does not hold back the photos that arrive after it."
    QT_TRID_NOOP("photosFirstHint"),
    //% "Limit the upload speed"
    QT_TRID_NOOP("uploadLimitOption"),
    //% " Mbit/s"
    QT_TRID_NOOP("mbitPerSecondSuffix"),
    //% "Leaves room for others on a shared network. All uploads together stay within it."
    QT_TRID_NOOP("uploadLimitHint"),
    //% "The app could not be added to or removed from the programs that start at login."
    QT_TRID_NOOP("autostartFailed"),
    //% "Lower the speed limit"
    QT_TRID_NOOP("uploadLimitSlower"),
    //% "Raise the speed limit"
    QT_TRID_NOOP("uploadLimitFaster"),
    //% "Watching — the folder is missing"
    QT_TRID_NOOP("watchingFolderGoneState"),
    //% "Uploads are held up"
    QT_TRID_NOOP("notifyProblemTitle"),
    //% "Activity log"
    QT_TRID_NOOP("showLogEntry"),
    //% "System language (%1)"
    QT_TRID_NOOP("languageSystem"),
    //% "%1 of %2"
    QT_TRID_NOOP("uploadSizesLine"),
    //% "about %1 s left"
    QT_TRID_NOOP("timeLeftSeconds"),
    //% "about %1 min left"
    QT_TRID_NOOP("timeLeftMinutes"),
    //% "%1 files still to upload, %2"
    QT_TRID_NOOP("queueTotalsLine"),
    //% "%1 file still to upload, %2"
    QT_TRID_NOOP("queueTotalsOneLine"),
    //% "Save and start"
    QT_TRID_NOOP("saveAndStartButton"),
    //% "Unsaved changes"
    QT_TRID_NOOP("unsavedChangesTitle"),
    //% "The setup has changes that are not saved yet. Save them before leaving?"
    QT_TRID_NOOP("unsavedChangesText"),
    //% "Discard"
    QT_TRID_NOOP("discardChangesButton"),
    //% "Cancel"
    QT_TRID_NOOP("cancelButton"),
    //% "Uploads at the same time"
    QT_TRID_NOOP("parallelUploadsOption"),
    //% "One at a time suits most networks. Two or three can keep a link with a long delay busy."
    QT_TRID_NOOP("parallelUploadsHint"),
    //% "Resume watching after a crash or power cut"
    QT_TRID_NOOP("resumeAfterInterruptionOption"),
    //% "%1 files are still waiting or uploading. They will resume when you start watching again."
    QT_TRID_NOOP("quitConfirmTextPaused"),
    //% "Upload copies of photos already sent"
    QT_TRID_NOOP("uploadCopiesAgainOption"),
    //% "Already uploaded"
    QT_TRID_NOOP("statusAlreadyUploaded"),
    //% "Not sent: the event was changed while it waited."
    QT_TRID_NOOP("leftBehindMessage"),
    //% "Files are waiting"
    QT_TRID_NOOP("changeTargetTitle"),
    //% "%1 files are waiting to be uploaded to the event they were found for. Where should they go?"
    QT_TRID_NOOP("changeTargetText"),
    //% "To their event"
    QT_TRID_NOOP("keepTargetButton"),
    //% "To the new event"
    QT_TRID_NOOP("moveTargetButton"),
    //% "Do not send them"
    QT_TRID_NOOP("leaveWaitingButton"),
    //% "Still watching"
    QT_TRID_NOOP("trayStillWatchingTitle"),
    //% "1 file is still waiting or uploading. It will resume at the next start."
    QT_TRID_NOOP("quitConfirmTextOne"),
    //% "1 file is still waiting or uploading. It will resume when you start watching again."
    QT_TRID_NOOP("quitConfirmTextPausedOne"),
    //% "1 file is waiting to be uploaded to the event it was found for. Where should it go?"
    QT_TRID_NOOP("changeTargetTextOne"),
    //% "1 file uploaded to the event."
    QT_TRID_NOOP("notifyUploadedOneMessage"),
    //% "Uploads every new photo and video written into a folder to an event of the QuillMora photo service. The folder, event and album are chosen in the app's setup."
    QT_TRID_NOOP("commandLineDescription"),
    //% "Choose the folder to watch"
    QT_TRID_NOOP("chooseFolderDialogTitle"),
    //% "Watching — uploads are waiting for QuillMora"
    QT_TRID_NOOP("watchingWaitingState"),
    //% "Can't reach QuillMora — retrying in %1"
    QT_TRID_NOOP("retryingUnreachableLine"),
    //% "QuillMora is having trouble — retrying in %1"
    QT_TRID_NOOP("retryingServerLine"),
    //% "Can't reach QuillMora — retrying now"
    QT_TRID_NOOP("retryingUnreachableNowLine"),
    //% "QuillMora is having trouble — retrying now"
    QT_TRID_NOOP("retryingServerNowLine"),
    //% "%1 s"
    QT_TRID_NOOP("durationSeconds"),
    //% "%1 min"
    QT_TRID_NOOP("durationMinutes"),
    //% "Uploads are waiting"
    QT_TRID_NOOP("notifyStuckTitle"),
    //% "QuillMora has not been reachable for %1 minutes. The app keeps trying."
    QT_TRID_NOOP("notifyStuckMessage"),
    //% "Uploads are moving again"
    QT_TRID_NOOP("notifyFlowingTitle"),
    //% "QuillMora answers again; the waiting files are being uploaded."
    QT_TRID_NOOP("notifyFlowingMessage"),
    //% "%1 files of other kinds are not uploaded: %2"
    QT_TRID_NOOP("otherKindsMessage"),
    //% "1 file of another kind is not uploaded: %1"
    QT_TRID_NOOP("otherKindsOneMessage"),
    //% "The subfolder %1 cannot be read: no permission. Photos in it are not uploaded until it can be read; everything else is watched."
    QT_TRID_NOOP("subfolderNoAccessMessage"),
    //% "Being written…"
    QT_TRID_NOOP("statusBeingWritten"),
    //% "Problems only"
    QT_TRID_NOOP("problemsOnlyButton"),
    //% "No problems"
    QT_TRID_NOOP("noProblemsMessage"),
    //% "Photos are being uploaded to the event"
    QT_TRID_NOOP("sleepInhibitReason"),
    //% "Nothing has been recorded yet."
    QT_TRID_NOOP("activityEmpty"),
    //% "Copy"
    QT_TRID_NOOP("copyLogButton"),
    //% "Save as…"
    QT_TRID_NOOP("saveLogButton"),
    //% "Save the activity log"
    QT_TRID_NOOP("saveLogTitle"),
    //% "The activity log is on the clipboard."
    QT_TRID_NOOP("logCopiedMessage"),
    //% "Saved as %1"
    QT_TRID_NOOP("logSavedMessage"),
    //% "The activity log could not be saved: %1"
    QT_TRID_NOOP("logSaveFailed"),
    //% "No program could open the folder. It is here: %1"
    QT_TRID_NOOP("folderOpenFailed"),
    //% "The upload queue cannot be saved: the disk is full or cannot be written. If you quit now, photos already uploaded may be offered or sent again at the next start. Free some space first, or keep the app running."
    QT_TRID_NOOP("quitLosesQueueText"),
    //% "All %1 files are at QuillMora"
    QT_TRID_NOOP("safeLineAllThere"),
    //% "1 file is at QuillMora"
    QT_TRID_NOOP("safeLineAllThereOne"),
    //% "%1 files to go"
    QT_TRID_NOOP("safeLineToGo"),
    //% "1 file to go"
    QT_TRID_NOOP("safeLineToGoOne"),
    //% "about %1 s"
    QT_TRID_NOOP("safeLineAboutSeconds"),
    //% "about %1 min"
    QT_TRID_NOOP("safeLineAboutMinutes"),
    //% "about %1 h"
    QT_TRID_NOOP("safeLineAboutHours"),
    //% "Paused — %1 files wait"
    QT_TRID_NOOP("safeLinePaused"),
    //% "Paused — 1 file waits"
    QT_TRID_NOOP("safeLinePausedOne"),
    //% "Waiting for QuillMora — %1 files wait, next try in %2 s"
    QT_TRID_NOOP("safeLineWaiting"),
    //% "Waiting for QuillMora — 1 file waits, next try in %1 s"
    QT_TRID_NOOP("safeLineWaitingOne"),
    //% "QuillMora cannot be reached"
    QT_TRID_NOOP("rowWaitingUnreachable"),
    //% "QuillMora is not answering as it should"
    QT_TRID_NOOP("rowWaitingTrouble"),
    //% "They go to %1."
    QT_TRID_NOOP("quitGoesTo"),
    //% "It goes to %1."
    QT_TRID_NOOP("quitGoesToOne"),
    //% "(whole event)"
    QT_TRID_NOOP("wholeEventChoice"),
    //% "Found for: %1. Now chosen: %2."
    QT_TRID_NOOP("changeTargetEvents"),
    //% "%1 files uploaded to %2."
    QT_TRID_NOOP("notifyUploadedToMessage"),
    //% "1 file uploaded to %1."
    QT_TRID_NOOP("notifyUploadedToOneMessage"),
    //% "Pause now"
    QT_TRID_NOOP("pauseNowButton"),
    //% "Pause for 30 min"
    QT_TRID_NOOP("pauseForHalfHourAction"),
    //% "Pause for 1 h"
    QT_TRID_NOOP("pauseForHourAction"),
    //% "Paused until %1"
    QT_TRID_NOOP("pausedUntilState"),
    //% "What is in the way: your network or the service."
    QT_TRID_NOOP("unreachableWhereDetail"),
    //% "Export list of uploads…"
    QT_TRID_NOOP("exportListButton"),
    //% "Export the list of uploads"
    QT_TRID_NOOP("exportListTitle"),
    //% "%1 files listed in %2"
    QT_TRID_NOOP("listExportedMessage"),
    //% "1 file listed in %1"
    QT_TRID_NOOP("listExportedOneMessage"),
    //% "The list could not be saved: %1"
    QT_TRID_NOOP("listExportFailed"),
    //% "Name"
    QT_TRID_NOOP("csvNameHeader"),
    //% "Folder"
    QT_TRID_NOOP("csvFolderHeader"),
    //% "Size (bytes)"
    QT_TRID_NOOP("csvSizeHeader"),
    //% "Content digest"
    QT_TRID_NOOP("csvDigestHeader"),
    //% "Event"
    QT_TRID_NOOP("csvEventHeader"),
    //% "Album"
    QT_TRID_NOOP("csvAlbumHeader"),
    //% "State"
    QT_TRID_NOOP("csvStateHeader"),
    //% "Time"
    QT_TRID_NOOP("csvTimeHeader"),
    //% "Cameras"
    QT_TRID_NOOP("camerasTitle"),
    //% "Receive straight from cameras over FTP"
    QT_TRID_NOOP("camerasSubtitle"),
    //% "Receive photos from cameras (FTP/FTPS)"
    QT_TRID_NOOP("cameraReceiverOption"),
    //% "Cameras send each photo to this laptop; it lands in the watch folder and goes to QuillMora like any other."
    QT_TRID_NOOP("cameraReceiverHint"),
    //% "Listen on"
    QT_TRID_NOOP("cameraAddressLabel"),
    //% "Choose an address"
    QT_TRID_NOOP("cameraAddressNone"),
    //% "%1 (this laptop only)"
    QT_TRID_NOOP("cameraAddressLoopback"),
    //% "Port"
    QT_TRID_NOOP("cameraPortLabel"),
    //% "Passive ports"
    QT_TRID_NOOP("cameraPassiveLabel"),
    //% "Encryption"
    QT_TRID_NOOP("cameraEncryptionLabel"),
    //% "FTPS offered"
    QT_TRID_NOOP("cameraEncryptionOffered"),
    //% "FTPS required"
    QT_TRID_NOOP("cameraEncryptionRequired"),
    //% "A folder for each camera"
    QT_TRID_NOOP("cameraFolderPerCameraOption"),
    //% "Files in subfolders go only while “Include subfolders” is on in the setup."
    QT_TRID_NOOP("cameraFolderNeedsSubfolders"),
    //% "The receiver is off."
    QT_TRID_NOOP("cameraStateOff"),
    //% "Choose the address cameras send to."
    QT_TRID_NOOP("cameraStateNoAddress"),
    //% "Choose a watch folder in the setup first."
    QT_TRID_NOOP("cameraStateNoFolder"),
    //% "Add a camera to start receiving."
    QT_TRID_NOOP("cameraStateNoCameras"),
    //% "Starting…"
    QT_TRID_NOOP("cameraStateStarting"),
    //% "Listening on %1, port %2."
    QT_TRID_NOOP("cameraStateListening"),
    //% "Port %1 is in use by another program. Choose another port."
    QT_TRID_NOOP("cameraStatePortInUse"),
    //% "%1 is not an address of this laptop any more. Choose another."
    QT_TRID_NOOP("cameraStateAddressGone"),
    //% "Ports below 1024 need special rights. Choose a port from 1024 up."
    QT_TRID_NOOP("cameraStateNoAccess"),
    //% "The receiver could not start."
    QT_TRID_NOOP("cameraStateFailed"),
    //% "New camera"
    QT_TRID_NOOP("cameraNameLabel"),
    //% "Add camera"
    QT_TRID_NOOP("cameraAddButton"),
    //% "Use letters, digits, - and _ (up to 32), a name not taken yet."
    QT_TRID_NOOP("cameraNameInvalid"),
    //% "Renew password"
    QT_TRID_NOOP("cameraRenewButton"),
    //% "Remove"
    QT_TRID_NOOP("cameraRemoveButton"),
    //% "Camera %1 — connected from %2, %3 photos, last %4"
    QT_TRID_NOOP("cameraLineConnected"),
    //% "Camera %1 — connected from %2, no photos yet"
    QT_TRID_NOOP("cameraLineConnectedNone"),
    //% "Camera %1 — not connected, %2 photos"
    QT_TRID_NOOP("cameraLineIdle"),
    //% "What to enter in the camera"
    QT_TRID_NOOP("cameraSetupTitle"),
    //% "Camera"
    QT_TRID_NOOP("cameraSetupCamera"),
    //% "Server address"
    QT_TRID_NOOP("cameraSetupAddress"),
    //% "Port"
    QT_TRID_NOOP("cameraSetupPort"),
    //% "Mode"
    QT_TRID_NOOP("cameraSetupMode"),
    //% "Passive"
    QT_TRID_NOOP("cameraSetupPassive"),
    //% "User"
    QT_TRID_NOOP("cameraSetupUser"),
    //% "Password"
    QT_TRID_NOOP("cameraSetupPassword"),
    //% "Shown once when made — renew it to see a new one"
    QT_TRID_NOOP("cameraSetupPasswordHidden"),
    //% "Folder"
    QT_TRID_NOOP("cameraSetupFolder"),
    //% "FTPS"
    QT_TRID_NOOP("cameraSetupEncryption"),
    //% "Fingerprint (SHA-256)"
    QT_TRID_NOOP("cameraSetupFingerprint"),
    //% "Copy"
    QT_TRID_NOOP("cameraSetupCopy"),
    //% "Copied."
    QT_TRID_NOOP("cameraSetupCopied"),
    //% "Test from this laptop"
    QT_TRID_NOOP("cameraTestButton"),
    //% "Testing…"
    QT_TRID_NOOP("cameraTestRunning"),
    //% "Everything worked: connection, encryption, login, passive data connection and a test file."
    QT_TRID_NOOP("cameraTestPassed"),
    //% "The receiver could not be reached: %1"
    QT_TRID_NOOP("cameraTestFailedConnect"),
    //% "Connected, but encryption failed: %1"
    QT_TRID_NOOP("cameraTestFailedEncryption"),
    //% "Connected, but the login failed: %1"
    QT_TRID_NOOP("cameraTestFailedLogin"),
    //% "Logged in, but the passive data connection failed (a firewall?): %1"
    QT_TRID_NOOP("cameraTestFailedData"),
    //% "Connected, but the test file did not go through: %1"
    QT_TRID_NOOP("cameraTestFailedTransfer"),
    //% "Last refusals"
    QT_TRID_NOOP("cameraRefusalsTitle"),
    //% "None so far."
    QT_TRID_NOOP("cameraRefusalsNone"),
    //% "%1 — %2: %3"
    QT_TRID_NOOP("cameraRefusalLine"),
    //% "wrong user name or password"
    QT_TRID_NOOP("cameraRefusalWrongPassword"),
    //% "anonymous login"
    QT_TRID_NOOP("cameraRefusalAnonymous"),
    //% "locked out after repeated wrong passwords"
    QT_TRID_NOOP("cameraRefusalLockedOut"),
    //% "too many connections"
    QT_TRID_NOOP("cameraRefusalTooMany"),
    //% "encryption required"
    QT_TRID_NOOP("cameraRefusalTlsRequired"),
    //% "TLS refused"
    QT_TRID_NOOP("cameraRefusalTlsFailed"),
    //% "path outside the camera's folder"
    QT_TRID_NOOP("cameraRefusalOutside"),
    //% "active mode to another address"
    QT_TRID_NOOP("cameraRefusalActive"),
    //% "passive port blocked"
    QT_TRID_NOOP("cameraRefusalPassive"),
    //% "file too large"
    QT_TRID_NOOP("cameraRefusalTooLarge"),
    //% "disk full"
    QT_TRID_NOOP("cameraRefusalNoSpace"),
    //% "idle too long"
    QT_TRID_NOOP("cameraRefusalIdle"),
    //% "Camera receiver on — no camera connected"
    QT_TRID_NOOP("cameraStatusOn"),
    //% "Receiving from 1 camera"
    QT_TRID_NOOP("cameraStatusOne"),
    //% "Receiving from %1 cameras"
    QT_TRID_NOOP("cameraStatusMany"),
    //% "The keychain did not take a camera password; it holds until the app quits."
    QT_TRID_NOOP("cameraPasswordNotStored"),
    //% "The camera receiver could not start: see Settings › Cameras."
    QT_TRID_NOOP("cameraStatusFailed"),
    //% "The smaller copy to send could not be made: the photo seems damaged."
    QT_TRID_NOOP("copyNotMadeMessage"),
    //% "Upload size"
    QT_TRID_NOOP("uploadSizeOption"),
    //% "Original"
    QT_TRID_NOOP("uploadSizeOriginal"),
    //% "Large (3840 px)"
    QT_TRID_NOOP("uploadSizeLarge"),
    //% "Web (2048 px)"
    QT_TRID_NOOP("uploadSizeWeb"),
    //% "JPEG and PNG photos go as a smaller copy, so guests see them sooner over slow venue Wi-Fi. The photos in your folder stay as they are; videos always go as they are."
    QT_TRID_NOOP("uploadSizeHint"),
    //% "web size"
    QT_TRID_NOOP("webSizeTag"),
    //% "large size"
    QT_TRID_NOOP("largeSizeTag"),
    //% "Send original"
    QT_TRID_NOOP("sendOriginalButton"),
    //% "Not picked"
    QT_TRID_NOOP("statusNotPicked"),
    //% "Photos to send"
    QT_TRID_NOOP("minRatingOption"),
    //% "Every photo"
    QT_TRID_NOOP("minRatingEvery"),
    //% "%1 stars or more"
    QT_TRID_NOOP("minRatingStars"),
    //% "1 star or more"
    QT_TRID_NOOP("minRatingOneStar"),
    //% "Only the picks: a photo rated below the mark (in its XMP, its EXIF or an .xmp sidecar beside it) waits as “Not picked” and goes once its rating is raised. Videos always go."
    QT_TRID_NOOP("minRatingHint"),
    //% "Held until %1"
    QT_TRID_NOOP("statusHeld"),
    //% "Not sent"
    QT_TRID_NOOP("statusNotSent"),
    //% "Don't send"
    QT_TRID_NOOP("dontSendButton"),
    //% "Send anyway"
    QT_TRID_NOOP("sendAnywayButton"),
    //% "A moment to take it back"
    QT_TRID_NOOP("holdOption"),
    //% "Send at once"
    QT_TRID_NOOP("holdNone"),
    //% "%1 seconds"
    QT_TRID_NOOP("holdSecondsChoice"),
    //% "1 minute"
    QT_TRID_NOOP("holdOneMinute"),
    //% "5 minutes"
    QT_TRID_NOOP("holdFiveMinutes"),
    //% "Each new file waits this long once it is ready, so a blink or a test shot can still be taken back with “Don't send”."
    QT_TRID_NOOP("holdHint"),
    //% "Sign in to the venue's Wi-Fi — the network asks for a sign-in before uploads can go through"
    QT_TRID_NOOP("captivePortalMessage"),
    //% "On a metered connection: photos go, videos wait until the connection is not metered"
    QT_TRID_NOOP("meteredVideosWaitMessage"),
    //% "On a metered connection: uploads wait until the connection is not metered"
    QT_TRID_NOOP("meteredAllWaitMessage"),
    //% "On a metered connection"
    QT_TRID_NOOP("meteredOption"),
    //% "Upload as usual"
    QT_TRID_NOOP("meteredUpload"),
    //% "Photos only, videos wait"
    QT_TRID_NOOP("meteredPhotos"),
    //% "Wait with uploads"
    QT_TRID_NOOP("meteredPause"),
    //% "A phone's hotspot is usually metered: videos can wait for the venue's network so the data plan lasts."
    QT_TRID_NOOP("meteredHint"),
    //% "New files wait a moment"
    QT_TRID_NOOP("notifyHeldTitle"),
    //% "1 new file goes in %1 s."
    QT_TRID_NOOP("notifyHeldOneMessage"),
    //% "%1 new files go in %2 s."
    QT_TRID_NOOP("notifyHeldMessage"),
};
// clang-format on

static_assert(sizeof(kMessageIds) / sizeof(kMessageIds[0]) == static_cast<int>(MessageKey::Count));

}  // namespace quillmora
