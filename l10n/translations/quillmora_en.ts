<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="settingsTitle">
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message id="languageTitle">
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message id="languageEnglish">
        <source>English</source>
        <translation>English</translation>
    </message>
    <message id="languageGerman">
        <source>German</source>
        <translation>German</translation>
    </message>
    <message id="setupTitle">
        <source>Setup</source>
        <translation>Setup</translation>
    </message>
    <message id="watchFolderLabel">
        <source>Watch folder</source>
        <translation>Watch folder</translation>
    </message>
    <message id="chooseFolderButton">
        <source>Choose folder</source>
        <translation>Choose folder</translation>
    </message>
    <message id="includeSubfoldersLabel">
        <source>Include subfolders</source>
        <translation>Include subfolders</translation>
    </message>
    <message id="photosLabel">
        <source>Photos</source>
        <translation>Photos</translation>
    </message>
    <message id="apiKeyLabel">
        <source>API key</source>
        <translation>API key</translation>
    </message>
    <message id="loadEventsButton">
        <source>Load events</source>
        <translation>Load events</translation>
    </message>
    <message id="targetEventLabel">
        <source>Target event</source>
        <translation>Target event</translation>
    </message>
    <message id="targetAlbumLabel">
        <source>Target album (optional)</source>
        <translation>Target album (optional)</translation>
    </message>
    <message id="errorPrefix">
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message id="saveSettingsButton">
        <source>Save settings</source>
        <translation>Save settings</translation>
    </message>
    <message id="settingsSavedMessage">
        <source>Settings saved</source>
        <translation>Settings saved</translation>
    </message>
    <message id="missingApiKeyMessage">
        <source>Missing API key. Please enter your API key.</source>
        <translation>Missing API key. Please enter your API key.</translation>
    </message>
    <message id="apiKeyDisabledMessage">
        <source>The API key is disabled.</source>
        <translation>The API key is disabled.</translation>
    </message>
    <message id="invalidApiKeyMessage">
        <source>Invalid API key. Please check your key.</source>
        <translation>Invalid API key. Please check your key.</translation>
    </message>
    <message id="tooManyRequestsMessage">
        <source>Too many requests. Please wait and try again.</source>
        <translation>Too many requests. Please wait and try again.</translation>
    </message>
    <message id="serverErrorMessage">
        <source>QuillMora server error. Please try again later.</source>
        <translation>QuillMora server error. Please try again later.</translation>
    </message>
    <message id="apiUnreachableMessage">
        <source>Could not reach the API. Please check your internet connection.</source>
        <translation>Could not reach the API. Please check your internet connection.</translation>
    </message>
    <message id="loadEventsFailedMessage">
        <source>Could not load events. Please check your input.</source>
        <translation>Could not load events. Please check your input.</translation>
    </message>
    <message id="watchingStatusTitle">
        <source>Watching status</source>
        <translation>Watching status</translation>
    </message>
    <message id="watchingState">
        <source>Watching</source>
        <translation>Watching</translation>
    </message>
    <message id="pausedState">
        <source>Paused</source>
        <translation>Paused</translation>
    </message>
    <message id="pauseButton">
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message id="startButton">
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message id="setupNotCompletedTitle">
        <source>Setup not completed</source>
        <translation>Setup not completed</translation>
    </message>
    <message id="queueCountersTitle">
        <source>Queue counters</source>
        <translation>Queue counters</translation>
    </message>
    <message id="statusQueued">
        <source>Queued</source>
        <translation>Queued</translation>
    </message>
    <message id="statusUploading">
        <source>Uploading</source>
        <translation>Uploading</translation>
    </message>
    <message id="statusDone">
        <source>Done</source>
        <translation>Done</translation>
    </message>
    <message id="statusFailed">
        <source>Failed</source>
        <translation>Failed</translation>
    </message>
    <message id="retryFailedButton">
        <source>Retry failed</source>
        <translation>Retry failed</translation>
    </message>
    <message id="lastUploadsTitle">
        <source>Last uploads</source>
        <translation>Last uploads</translation>
    </message>
    <message id="noUploadsYetMessage">
        <source>No uploads yet</source>
        <translation>No uploads yet</translation>
    </message>
    <message id="missingSetupMessage">
        <source>Missing watch folder, API key, or target event.</source>
        <translation>Missing watch folder, API key, or target event.</translation>
    </message>
    <message id="watchFolderMissingMessage">
        <source>Watch folder does not exist.</source>
        <translation>Watch folder does not exist.</translation>
    </message>
    <message id="watchFolderNoAccessMessage">
        <source>No access to watch folder. Please reselect the folder.</source>
        <translation>No access to watch folder. Please reselect the folder.</translation>
    </message>
    <message id="noFileTypesSelectedMessage">
        <source>No file types selected.</source>
        <translation>No file types selected.</translation>
    </message>
    <message id="autoRetryAt">
        <source>auto retry at %1</source>
        <translation>auto retry at %1</translation>
    </message>
    <message id="maxRetriesReached">
        <source>max retries reached</source>
        <translation>max retries reached</translation>
    </message>
    <message id="settingsMenuAction">
        <source>&amp;Settings…</source>
        <translation>&amp;Settings…</translation>
    </message>
    <message id="quitMenuAction">
        <source>&amp;Quit</source>
        <translation>&amp;Quit</translation>
    </message>
    <message id="fileMenuTitle">
        <source>&amp;File</source>
        <translation>&amp;File</translation>
    </message>
    <message id="openMenuLabel">
        <source>Open menu</source>
        <translation>Open menu</translation>
    </message>
    <message id="backLabel">
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message id="uploadProgressLine">
        <source>%1 of %2 · %3/s</source>
        <translation>%1 of %2 · %3/s</translation>
    </message>
    <message id="loadSettingsFailedMessage">
        <source>The settings could not be loaded.</source>
        <translation>The settings could not be loaded.</translation>
    </message>
    <message id="retryButton">
        <source>Try again</source>
        <translation>Try again</translation>
    </message>
    <message id="statusReplaced">
        <source>Replaced by a newer version</source>
        <translation>Replaced by a newer version</translation>
    </message>
    <message id="fileNotReadyMessage">
        <source>File not ready (timeout).</source>
        <translation>File not ready (timeout).</translation>
    </message>
    <message id="fileGoneMessage">
        <source>The file is no longer in the folder.</source>
        <translation>The file is no longer in the folder.</translation>
    </message>
    <message id="notRegularFileMessage">
        <source>The file was replaced by a link or another kind of entry.</source>
        <translation>The file was replaced by a link or another kind of entry.</translation>
    </message>
    <message id="missingUploadTargetMessage">
        <source>Missing API key or target event.</source>
        <translation>Missing API key or target event.</translation>
    </message>
    <message id="skippedFilesMessage">
        <source>%1 files in the folder were not uploaded: they were there before watching began.</source>
        <translation>%1 files in the folder were not uploaded: they were there before watching began.</translation>
    </message>
    <message id="uploadSkippedButton">
        <source>Upload %1 files</source>
        <translation>Upload %1 files</translation>
    </message>
    <message id="queueNotStoredMessage">
        <source>The upload queue cannot be saved right now; it is kept in memory and saved as soon as that works again.</source>
        <translation>The upload queue cannot be saved right now; it is kept in memory and saved as soon as that works again.</translation>
    </message>
    <message id="queueSetAsideMessage">
        <source>The saved upload queue was damaged and has been put aside; a new one was started.</source>
        <translation>The saved upload queue was damaged and has been put aside; a new one was started.</translation>
    </message>
    <message id="quitConfirmTitle">
        <source>Uploads are not finished</source>
        <translation>Uploads are not finished</translation>
    </message>
    <message id="quitConfirmText">
        <source>%1 files are still waiting or uploading. They will resume at the next start.</source>
        <translation>%1 files are still waiting or uploading. They will resume at the next start.</translation>
    </message>
    <message id="quitButton">
        <source>Quit</source>
        <translation>Quit</translation>
    </message>
    <message id="keepRunningButton">
        <source>Keep running</source>
        <translation>Keep running</translation>
    </message>
    <message id="skippedFileMessage">
        <source>1 file in the folder was not uploaded: it was there before watching began.</source>
        <translation>1 file in the folder was not uploaded: it was there before watching began.</translation>
    </message>
    <message id="uploadSkippedFileButton">
        <source>Upload 1 file</source>
        <translation>Upload 1 file</translation>
    </message>
    <message id="uploadStalledLine">
        <source>%1 of %2 · stalled, no data moving</source>
        <translation>%1 of %2 · stalled, no data moving</translation>
    </message>
    <message id="keyNotStoredMessage">
        <source>Settings saved, but the API key could not be stored in the system keychain. It is used until the app quits; enter it again after the next start.</source>
        <translation>Settings saved, but the API key could not be stored in the system keychain. It is used until the app quits; enter it again after the next start.</translation>
    </message>
    <message id="keychainUnreadableMessage">
        <source>The API key could not be read from the system keychain (it may be locked or unavailable).</source>
        <translation>The API key could not be read from the system keychain (it may be locked or unavailable).</translation>
    </message>
    <message id="uploadRefusedMessage">
        <source>The service refused the upload (HTTP %1).</source>
        <translation>The service refused the upload (HTTP %1).</translation>
    </message>
    <message id="connectionBrokeMessage">
        <source>The connection broke off.</source>
        <translation>The connection broke off.</translation>
    </message>
    <message id="connectionStalledMessage">
        <source>The connection stalled: the server stopped answering.</source>
        <translation>The connection stalled: the server stopped answering.</translation>
    </message>
    <message id="certificateMessage">
        <source>The server's certificate could not be verified.</source>
        <translation>The server's certificate could not be verified.</translation>
    </message>
    <message id="redirectRefusedMessage">
        <source>The upload was redirected in a way that is not safe and was stopped.</source>
        <translation>The upload was redirected in a way that is not safe and was stopped.</translation>
    </message>
    <message id="fileUnreadableMessage">
        <source>The file cannot be read (no permission).</source>
        <translation>The file cannot be read (no permission).</translation>
    </message>
    <message id="uploadFailedMessage">
        <source>The upload failed.</source>
        <translation>The upload failed.</translation>
    </message>
    <message id="pausingState">
        <source>Pausing — finishing the current upload</source>
        <translation>Pausing — finishing the current upload</translation>
    </message>
    <message id="watchingFailingState">
        <source>Watching — uploads are failing</source>
        <translation>Watching — uploads are failing</translation>
    </message>
    <message id="watchingFolderLine">
        <source>Folder: %1</source>
        <translation>Folder: %1</translation>
    </message>
    <message id="nextTryInSeconds">
        <source>Next try in %1 s</source>
        <translation>Next try in %1 s</translation>
    </message>
    <message id="nextTryInMinutes">
        <source>Next try in %1 min</source>
        <translation>Next try in %1 min</translation>
    </message>
    <message id="openFolderButton">
        <source>Open folder</source>
        <translation>Open folder</translation>
    </message>
    <message id="trayOpenAction">
        <source>Open QuillMora Folder Uploader</source>
        <translation>Open QuillMora Folder Uploader</translation>
    </message>
    <message id="trayStillRunningTitle">
        <source>Still uploading</source>
        <translation>Still uploading</translation>
    </message>
    <message id="trayStillRunningMessage">
        <source>QuillMora Folder Uploader keeps watching the folder. Quit it from this icon's menu.</source>
        <translation>QuillMora Folder Uploader keeps watching the folder. Quit it from this icon's menu.</translation>
    </message>
    <message id="trayQueuedLine">
        <source>%1 waiting</source>
        <translation>%1 waiting</translation>
    </message>
    <message id="notifyFailedTitle">
        <source>Upload failed for good</source>
        <translation>Upload failed for good</translation>
    </message>
    <message id="notifyFailedMessage">
        <source>%1: %2 Retry it from the status screen or the tray menu.</source>
        <translation>%1: %2 Retry it from the status screen or the tray menu.</translation>
    </message>
    <message id="notifyUploadedTitle">
        <source>Photos uploaded</source>
        <translation>Photos uploaded</translation>
    </message>
    <message id="notifyUploadedMessage">
        <source>%1 files uploaded to the event.</source>
        <translation>%1 files uploaded to the event.</translation>
    </message>
    <message id="uploadOptionsTitle">
        <source>Uploads</source>
        <translation>Uploads</translation>
    </message>
    <message id="uploadOptionsSubtitle">
        <source>Start, order and speed</source>
        <translation>Start, order and speed</translation>
    </message>
    <message id="startAtLaunchOption">
        <source>Start watching when the app starts</source>
        <translation>Start watching when the app starts</translation>
    </message>
    <message id="startWithSessionOption">
        <source>Open the app when I log in</source>
        <translation>Open the app when I log in</translation>
    </message>
    <message id="photosFirstOption">
        <source>Upload photos before videos</source>
        <translation>Upload photos before videos</translation>
    </message>
    <message id="photosFirstHint">
        <source>A long video then does not hold back the photos that arrive after it.</source>
        <translation>A long video then does not hold back the photos that arrive after it.</translation>
    </message>
    <message id="uploadLimitOption">
        <source>Limit the upload speed</source>
        <translation>Limit the upload speed</translation>
    </message>
    <message id="mbitPerSecondSuffix">
        <source> Mbit/s</source>
        <translation> Mbit/s</translation>
    </message>
    <message id="uploadLimitHint">
        <source>Leaves room for others on a shared network. All uploads together stay within it.</source>
        <translation>Leaves room for others on a shared network. All uploads together stay within it.</translation>
    </message>
    <message id="autostartFailed">
        <source>The app could not be added to or removed from the programs that start at login.</source>
        <translation>The app could not be added to or removed from the programs that start at login.</translation>
    </message>
    <message id="uploadLimitSlower">
        <source>Lower the speed limit</source>
        <translation>Lower the speed limit</translation>
    </message>
    <message id="uploadLimitFaster">
        <source>Raise the speed limit</source>
        <translation>Raise the speed limit</translation>
    </message>
    <message id="watchingFolderGoneState">
        <source>Watching — the folder is missing</source>
        <translation>Watching — the folder is missing</translation>
    </message>
    <message id="notifyProblemTitle">
        <source>Uploads are held up</source>
        <translation>Uploads are held up</translation>
    </message>
    <message id="showLogEntry">
        <source>Activity log</source>
        <translation>Activity log</translation>
    </message>
    <message id="languageSystem">
        <source>System language (%1)</source>
        <translation>System language (%1)</translation>
    </message>
    <message id="uploadSizesLine">
        <source>%1 of %2</source>
        <translation>%1 of %2</translation>
    </message>
    <message id="timeLeftSeconds">
        <source>about %1 s left</source>
        <translation>about %1 s left</translation>
    </message>
    <message id="timeLeftMinutes">
        <source>about %1 min left</source>
        <translation>about %1 min left</translation>
    </message>
    <message id="queueTotalsLine">
        <source>%1 files still to upload, %2</source>
        <translation>%1 files still to upload, %2</translation>
    </message>
    <message id="queueTotalsOneLine">
        <source>%1 file still to upload, %2</source>
        <translation>%1 file still to upload, %2</translation>
    </message>
    <message id="saveAndStartButton">
        <source>Save and start</source>
        <translation>Save and start</translation>
    </message>
    <message id="unsavedChangesTitle">
        <source>Unsaved changes</source>
        <translation>Unsaved changes</translation>
    </message>
    <message id="unsavedChangesText">
        <source>The setup has changes that are not saved yet. Save them before leaving?</source>
        <translation>The setup has changes that are not saved yet. Save them before leaving?</translation>
    </message>
    <message id="discardChangesButton">
        <source>Discard</source>
        <translation>Discard</translation>
    </message>
    <message id="cancelButton">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="parallelUploadsOption">
        <source>Uploads at the same time</source>
        <translation>Uploads at the same time</translation>
    </message>
    <message id="parallelUploadsHint">
        <source>One at a time suits most networks. Two or three can keep a link with a long delay busy.</source>
        <translation>One at a time suits most networks. Two or three can keep a link with a long delay busy.</translation>
    </message>
    <message id="resumeAfterInterruptionOption">
        <source>Resume watching after a crash or power cut</source>
        <translation>Resume watching after a crash or power cut</translation>
    </message>
    <message id="quitConfirmTextPaused">
        <source>%1 files are still waiting or uploading. They will resume when you start watching again.</source>
        <translation>%1 files are still waiting or uploading. They will resume when you start watching again.</translation>
    </message>
    <message id="uploadCopiesAgainOption">
        <source>Upload copies of photos already sent</source>
        <translation>Upload copies of photos already sent</translation>
    </message>
    <message id="statusAlreadyUploaded">
        <source>Already uploaded</source>
        <translation>Already uploaded</translation>
    </message>
    <message id="leftBehindMessage">
        <source>Not sent: the event was changed while it waited.</source>
        <translation>Not sent: the event was changed while it waited.</translation>
    </message>
    <message id="changeTargetTitle">
        <source>Files are waiting</source>
        <translation>Files are waiting</translation>
    </message>
    <message id="changeTargetText">
        <source>%1 files are waiting to be uploaded to the event they were found for. Where should they go?</source>
        <translation>%1 files are waiting to be uploaded to the event they were found for. Where should they go?</translation>
    </message>
    <message id="keepTargetButton">
        <source>To their event</source>
        <translation>To their event</translation>
    </message>
    <message id="moveTargetButton">
        <source>To the new event</source>
        <translation>To the new event</translation>
    </message>
    <message id="leaveWaitingButton">
        <source>Do not send them</source>
        <translation>Do not send them</translation>
    </message>
    <message id="trayStillWatchingTitle">
        <source>Still watching</source>
        <translation>Still watching</translation>
    </message>
    <message id="quitConfirmTextOne">
        <source>1 file is still waiting or uploading. It will resume at the next start.</source>
        <translation>1 file is still waiting or uploading. It will resume at the next start.</translation>
    </message>
    <message id="quitConfirmTextPausedOne">
        <source>1 file is still waiting or uploading. It will resume when you start watching again.</source>
        <translation>1 file is still waiting or uploading. It will resume when you start watching again.</translation>
    </message>
    <message id="changeTargetTextOne">
        <source>1 file is waiting to be uploaded to the event it was found for. Where should it go?</source>
        <translation>1 file is waiting to be uploaded to the event it was found for. Where should it go?</translation>
    </message>
    <message id="notifyUploadedOneMessage">
        <source>1 file uploaded to the event.</source>
        <translation>1 file uploaded to the event.</translation>
    </message>
    <message id="commandLineDescription">
        <source>Uploads every new photo and video written into a folder to an event of the QuillMora photo service. The folder, event and album are chosen in the app's setup.</source>
        <translation>Uploads every new photo and video written into a folder to an event of the QuillMora photo service. The folder, event and album are chosen in the app's setup.</translation>
    </message>
    <message id="chooseFolderDialogTitle">
        <source>Choose the folder to watch</source>
        <translation>Choose the folder to watch</translation>
    </message>
    <message id="watchingWaitingState">
        <source>Watching — uploads are waiting for QuillMora</source>
        <translation>Watching — uploads are waiting for QuillMora</translation>
    </message>
    <message id="retryingUnreachableLine">
        <source>Can't reach QuillMora — retrying in %1</source>
        <translation>Can't reach QuillMora — retrying in %1</translation>
    </message>
    <message id="retryingServerLine">
        <source>QuillMora is having trouble — retrying in %1</source>
        <translation>QuillMora is having trouble — retrying in %1</translation>
    </message>
    <message id="retryingUnreachableNowLine">
        <source>Can't reach QuillMora — retrying now</source>
        <translation>Can't reach QuillMora — retrying now</translation>
    </message>
    <message id="retryingServerNowLine">
        <source>QuillMora is having trouble — retrying now</source>
        <translation>QuillMora is having trouble — retrying now</translation>
    </message>
    <message id="durationSeconds">
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message id="durationMinutes">
        <source>%1 min</source>
        <translation>%1 min</translation>
    </message>
    <message id="notifyStuckTitle">
        <source>Uploads are waiting</source>
        <translation>Uploads are waiting</translation>
    </message>
    <message id="notifyStuckMessage">
        <source>QuillMora has not been reachable for %1 minutes. The app keeps trying.</source>
        <translation>QuillMora has not been reachable for %1 minutes. The app keeps trying.</translation>
    </message>
    <message id="notifyFlowingTitle">
        <source>Uploads are moving again</source>
        <translation>Uploads are moving again</translation>
    </message>
    <message id="notifyFlowingMessage">
        <source>QuillMora answers again; the waiting files are being uploaded.</source>
        <translation>QuillMora answers again; the waiting files are being uploaded.</translation>
    </message>
    <message id="otherKindsMessage">
        <source>%1 files of other kinds are not uploaded: %2</source>
        <translation>%1 files of other kinds are not uploaded: %2</translation>
    </message>
    <message id="otherKindsOneMessage">
        <source>1 file of another kind is not uploaded: %1</source>
        <translation>1 file of another kind is not uploaded: %1</translation>
    </message>
    <message id="subfolderNoAccessMessage">
        <source>The subfolder %1 cannot be read: no permission. Photos in it are not uploaded until it can be read; everything else is watched.</source>
        <translation>The subfolder %1 cannot be read: no permission. Photos in it are not uploaded until it can be read; everything else is watched.</translation>
    </message>
    <message id="statusBeingWritten">
        <source>Being written…</source>
        <translation>Being written…</translation>
    </message>
    <message id="problemsOnlyButton">
        <source>Problems only</source>
        <translation>Problems only</translation>
    </message>
    <message id="noProblemsMessage">
        <source>No problems</source>
        <translation>No problems</translation>
    </message>
    <message id="sleepInhibitReason">
        <source>Photos are being uploaded to the event</source>
        <translation>Photos are being uploaded to the event</translation>
    </message>
    <message id="activityEmpty">
        <source>Nothing has been recorded yet.</source>
        <translation>Nothing has been recorded yet.</translation>
    </message>
    <message id="copyLogButton">
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message id="saveLogButton">
        <source>Save as…</source>
        <translation>Save as…</translation>
    </message>
    <message id="saveLogTitle">
        <source>Save the activity log</source>
        <translation>Save the activity log</translation>
    </message>
    <message id="logCopiedMessage">
        <source>The activity log is on the clipboard.</source>
        <translation>The activity log is on the clipboard.</translation>
    </message>
    <message id="logSavedMessage">
        <source>Saved as %1</source>
        <translation>Saved as %1</translation>
    </message>
    <message id="logSaveFailed">
        <source>The activity log could not be saved: %1</source>
        <translation>The activity log could not be saved: %1</translation>
    </message>
    <message id="quitLosesQueueText">
        <source>The upload queue cannot be saved: the disk is full or cannot be written. If you quit now, photos already uploaded may be offered or sent again at the next start. Free some space first, or keep the app running.</source>
        <translation>The upload queue cannot be saved: the disk is full or cannot be written. If you quit now, photos already uploaded may be offered or sent again at the next start. Free some space first, or keep the app running.</translation>
    </message>
    <message id="folderOpenFailed">
        <source>No program could open the folder. It is here: %1</source>
        <translation>No program could open the folder. It is here: %1</translation>
    </message>
    <message id="safeLineAllThere">
        <source>All %1 files are at QuillMora</source>
        <translation>All %1 files are at QuillMora</translation>
    </message>
    <message id="safeLineAllThereOne">
        <source>1 file is at QuillMora</source>
        <translation>1 file is at QuillMora</translation>
    </message>
    <message id="safeLineToGo">
        <source>%1 files to go</source>
        <translation>%1 files to go</translation>
    </message>
    <message id="safeLineToGoOne">
        <source>1 file to go</source>
        <translation>1 file to go</translation>
    </message>
    <message id="safeLineAboutSeconds">
        <source>about %1 s</source>
        <translation>about %1 s</translation>
    </message>
    <message id="safeLineAboutMinutes">
        <source>about %1 min</source>
        <translation>about %1 min</translation>
    </message>
    <message id="safeLineAboutHours">
        <source>about %1 h</source>
        <translation>about %1 h</translation>
    </message>
    <message id="safeLinePaused">
        <source>Paused — %1 files wait</source>
        <translation>Paused — %1 files wait</translation>
    </message>
    <message id="safeLinePausedOne">
        <source>Paused — 1 file waits</source>
        <translation>Paused — 1 file waits</translation>
    </message>
    <message id="safeLineWaiting">
        <source>Waiting for QuillMora — %1 files wait, next try in %2 s</source>
        <translation>Waiting for QuillMora — %1 files wait, next try in %2 s</translation>
    </message>
    <message id="safeLineWaitingOne">
        <source>Waiting for QuillMora — 1 file waits, next try in %1 s</source>
        <translation>Waiting for QuillMora — 1 file waits, next try in %1 s</translation>
    </message>
    <message id="rowWaitingUnreachable">
        <source>QuillMora cannot be reached</source>
        <translation>QuillMora cannot be reached</translation>
    </message>
    <message id="rowWaitingTrouble">
        <source>QuillMora is not answering as it should</source>
        <translation>QuillMora is not answering as it should</translation>
    </message>
    <message id="quitGoesTo">
        <source>They go to %1.</source>
        <translation>They go to %1.</translation>
    </message>
    <message id="quitGoesToOne">
        <source>It goes to %1.</source>
        <translation>It goes to %1.</translation>
    </message>
    <message id="wholeEventChoice">
        <source>(whole event)</source>
        <translation>(whole event)</translation>
    </message>
    <message id="changeTargetEvents">
        <source>Found for: %1. Now chosen: %2.</source>
        <translation>Found for: %1. Now chosen: %2.</translation>
    </message>
    <message id="notifyUploadedToMessage">
        <source>%1 files uploaded to %2.</source>
        <translation>%1 files uploaded to %2.</translation>
    </message>
    <message id="notifyUploadedToOneMessage">
        <source>1 file uploaded to %1.</source>
        <translation>1 file uploaded to %1.</translation>
    </message>
    <message id="pauseNowButton">
        <source>Pause now</source>
        <translation>Pause now</translation>
    </message>
    <message id="pauseForHalfHourAction">
        <source>Pause for 30 min</source>
        <translation>Pause for 30 min</translation>
    </message>
    <message id="pauseForHourAction">
        <source>Pause for 1 h</source>
        <translation>Pause for 1 h</translation>
    </message>
    <message id="pausedUntilState">
        <source>Paused until %1</source>
        <translation>Paused until %1</translation>
    </message>
    <message id="unreachableWhereDetail">
        <source>What is in the way: your network or the service.</source>
        <translation>What is in the way: your network or the service.</translation>
    </message>
    <message id="exportListButton">
        <source>Export list of uploads…</source>
        <translation>Export list of uploads…</translation>
    </message>
    <message id="exportListTitle">
        <source>Export the list of uploads</source>
        <translation>Export the list of uploads</translation>
    </message>
    <message id="listExportedMessage">
        <source>%1 files listed in %2</source>
        <translation>%1 files listed in %2</translation>
    </message>
    <message id="listExportedOneMessage">
        <source>1 file listed in %1</source>
        <translation>1 file listed in %1</translation>
    </message>
    <message id="listExportFailed">
        <source>The list could not be saved: %1</source>
        <translation>The list could not be saved: %1</translation>
    </message>
    <message id="csvNameHeader">
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message id="csvFolderHeader">
        <source>Folder</source>
        <translation>Folder</translation>
    </message>
    <message id="csvSizeHeader">
        <source>Size (bytes)</source>
        <translation>Size (bytes)</translation>
    </message>
    <message id="csvDigestHeader">
        <source>Content digest</source>
        <translation>Content digest</translation>
    </message>
    <message id="csvEventHeader">
        <source>Event</source>
        <translation>Event</translation>
    </message>
    <message id="csvAlbumHeader">
        <source>Album</source>
        <translation>Album</translation>
    </message>
    <message id="csvStateHeader">
        <source>State</source>
        <translation>State</translation>
    </message>
    <message id="csvTimeHeader">
        <source>Time</source>
        <translation>Time</translation>
    </message>
    <message id="camerasTitle">
        <source>Cameras</source>
        <translation>Cameras</translation>
    </message>
    <message id="camerasSubtitle">
        <source>Receive straight from cameras over FTP</source>
        <translation>Receive straight from cameras over FTP</translation>
    </message>
    <message id="cameraReceiverOption">
        <source>Receive photos from cameras (FTP/FTPS)</source>
        <translation>Receive photos from cameras (FTP/FTPS)</translation>
    </message>
    <message id="cameraReceiverHint">
        <source>Cameras send each photo to this laptop; it lands in the watch folder and goes to QuillMora like any other.</source>
        <translation>Cameras send each photo to this laptop; it lands in the watch folder and goes to QuillMora like any other.</translation>
    </message>
    <message id="cameraAddressLabel">
        <source>Listen on</source>
        <translation>Listen on</translation>
    </message>
    <message id="cameraAddressNone">
        <source>Choose an address</source>
        <translation>Choose an address</translation>
    </message>
    <message id="cameraAddressLoopback">
        <source>%1 (this laptop only)</source>
        <translation>%1 (this laptop only)</translation>
    </message>
    <message id="cameraPortLabel">
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message id="cameraPassiveLabel">
        <source>Passive ports</source>
        <translation>Passive ports</translation>
    </message>
    <message id="cameraEncryptionLabel">
        <source>Encryption</source>
        <translation>Encryption</translation>
    </message>
    <message id="cameraEncryptionOffered">
        <source>FTPS offered</source>
        <translation>FTPS offered</translation>
    </message>
    <message id="cameraEncryptionRequired">
        <source>FTPS required</source>
        <translation>FTPS required</translation>
    </message>
    <message id="cameraFolderPerCameraOption">
        <source>A folder for each camera</source>
        <translation>A folder for each camera</translation>
    </message>
    <message id="cameraFolderNeedsSubfolders">
        <source>Files in subfolders go only while “Include subfolders” is on in the setup.</source>
        <translation>Files in subfolders go only while “Include subfolders” is on in the setup.</translation>
    </message>
    <message id="cameraStateOff">
        <source>The receiver is off.</source>
        <translation>The receiver is off.</translation>
    </message>
    <message id="cameraStateNoAddress">
        <source>Choose the address cameras send to.</source>
        <translation>Choose the address cameras send to.</translation>
    </message>
    <message id="cameraStateNoFolder">
        <source>Choose a watch folder in the setup first.</source>
        <translation>Choose a watch folder in the setup first.</translation>
    </message>
    <message id="cameraStateNoCameras">
        <source>Add a camera to start receiving.</source>
        <translation>Add a camera to start receiving.</translation>
    </message>
    <message id="cameraStateStarting">
        <source>Starting…</source>
        <translation>Starting…</translation>
    </message>
    <message id="cameraStateListening">
        <source>Listening on %1, port %2.</source>
        <translation>Listening on %1, port %2.</translation>
    </message>
    <message id="cameraStatePortInUse">
        <source>Port %1 is in use by another program. Choose another port.</source>
        <translation>Port %1 is in use by another program. Choose another port.</translation>
    </message>
    <message id="cameraStateAddressGone">
        <source>%1 is not an address of this laptop any more. Choose another.</source>
        <translation>%1 is not an address of this laptop any more. Choose another.</translation>
    </message>
    <message id="cameraStateNoAccess">
        <source>Ports below 1024 need special rights. Choose a port from 1024 up.</source>
        <translation>Ports below 1024 need special rights. Choose a port from 1024 up.</translation>
    </message>
    <message id="cameraStateFailed">
        <source>The receiver could not start.</source>
        <translation>The receiver could not start.</translation>
    </message>
    <message id="cameraNameLabel">
        <source>New camera</source>
        <translation>New camera</translation>
    </message>
    <message id="cameraAddButton">
        <source>Add camera</source>
        <translation>Add camera</translation>
    </message>
    <message id="cameraNameInvalid">
        <source>Use letters, digits, - and _ (up to 32), a name not taken yet.</source>
        <translation>Use letters, digits, - and _ (up to 32), a name not taken yet.</translation>
    </message>
    <message id="cameraRenewButton">
        <source>Renew password</source>
        <translation>Renew password</translation>
    </message>
    <message id="cameraRemoveButton">
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
    <message id="cameraLineConnected">
        <source>Camera %1 — connected from %2, %3 photos, last %4</source>
        <translation>Camera %1 — connected from %2, %3 photos, last %4</translation>
    </message>
    <message id="cameraLineConnectedNone">
        <source>Camera %1 — connected from %2, no photos yet</source>
        <translation>Camera %1 — connected from %2, no photos yet</translation>
    </message>
    <message id="cameraLineIdle">
        <source>Camera %1 — not connected, %2 photos</source>
        <translation>Camera %1 — not connected, %2 photos</translation>
    </message>
    <message id="cameraSetupTitle">
        <source>What to enter in the camera</source>
        <translation>What to enter in the camera</translation>
    </message>
    <message id="cameraSetupCamera">
        <source>Camera</source>
        <translation>Camera</translation>
    </message>
    <message id="cameraSetupAddress">
        <source>Server address</source>
        <translation>Server address</translation>
    </message>
    <message id="cameraSetupPort">
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message id="cameraSetupMode">
        <source>Mode</source>
        <translation>Mode</translation>
    </message>
    <message id="cameraSetupPassive">
        <source>Passive</source>
        <translation>Passive</translation>
    </message>
    <message id="cameraSetupUser">
        <source>User</source>
        <translation>User</translation>
    </message>
    <message id="cameraSetupPassword">
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message id="cameraSetupPasswordHidden">
        <source>Shown once when made — renew it to see a new one</source>
        <translation>Shown once when made — renew it to see a new one</translation>
    </message>
    <message id="cameraSetupFolder">
        <source>Folder</source>
        <translation>Folder</translation>
    </message>
    <message id="cameraSetupEncryption">
        <source>FTPS</source>
        <translation>FTPS</translation>
    </message>
    <message id="cameraSetupFingerprint">
        <source>Fingerprint (SHA-256)</source>
        <translation>Fingerprint (SHA-256)</translation>
    </message>
    <message id="cameraSetupCopy">
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message id="cameraSetupCopied">
        <source>Copied.</source>
        <translation>Copied.</translation>
    </message>
    <message id="cameraTestButton">
        <source>Test from this laptop</source>
        <translation>Test from this laptop</translation>
    </message>
    <message id="cameraTestRunning">
        <source>Testing…</source>
        <translation>Testing…</translation>
    </message>
    <message id="cameraTestPassed">
        <source>Everything worked: connection, encryption, login, passive data connection and a test file.</source>
        <translation>Everything worked: connection, encryption, login, passive data connection and a test file.</translation>
    </message>
    <message id="cameraTestFailedConnect">
        <source>The receiver could not be reached: %1</source>
        <translation>The receiver could not be reached: %1</translation>
    </message>
    <message id="cameraTestFailedEncryption">
        <source>Connected, but encryption failed: %1</source>
        <translation>Connected, but encryption failed: %1</translation>
    </message>
    <message id="cameraTestFailedLogin">
        <source>Connected, but the login failed: %1</source>
        <translation>Connected, but the login failed: %1</translation>
    </message>
    <message id="cameraTestFailedData">
        <source>Logged in, but the passive data connection failed (a firewall?): %1</source>
        <translation>Logged in, but the passive data connection failed (a firewall?): %1</translation>
    </message>
    <message id="cameraTestFailedTransfer">
        <source>Connected, but the test file did not go through: %1</source>
        <translation>Connected, but the test file did not go through: %1</translation>
    </message>
    <message id="cameraRefusalsTitle">
        <source>Last refusals</source>
        <translation>Last refusals</translation>
    </message>
    <message id="cameraRefusalsNone">
        <source>None so far.</source>
        <translation>None so far.</translation>
    </message>
    <message id="cameraRefusalLine">
        <source>%1 — %2: %3</source>
        <translation>%1 — %2: %3</translation>
    </message>
    <message id="cameraRefusalWrongPassword">
        <source>wrong user name or password</source>
        <translation>wrong user name or password</translation>
    </message>
    <message id="cameraRefusalAnonymous">
        <source>anonymous login</source>
        <translation>anonymous login</translation>
    </message>
    <message id="cameraRefusalLockedOut">
        <source>locked out after repeated wrong passwords</source>
        <translation>locked out after repeated wrong passwords</translation>
    </message>
    <message id="cameraRefusalTooMany">
        <source>too many connections</source>
        <translation>too many connections</translation>
    </message>
    <message id="cameraRefusalTlsRequired">
        <source>encryption required</source>
        <translation>encryption required</translation>
    </message>
    <message id="cameraRefusalTlsFailed">
        <source>TLS refused</source>
        <translation>TLS refused</translation>
    </message>
    <message id="cameraRefusalOutside">
        <source>path outside the camera's folder</source>
        <translation>path outside the camera's folder</translation>
    </message>
    <message id="cameraRefusalActive">
        <source>active mode to another address</source>
        <translation>active mode to another address</translation>
    </message>
    <message id="cameraRefusalPassive">
        <source>passive port blocked</source>
        <translation>passive port blocked</translation>
    </message>
    <message id="cameraRefusalTooLarge">
        <source>file too large</source>
        <translation>file too large</translation>
    </message>
    <message id="cameraRefusalNoSpace">
        <source>disk full</source>
        <translation>disk full</translation>
    </message>
    <message id="cameraRefusalIdle">
        <source>idle too long</source>
        <translation>idle too long</translation>
    </message>
    <message id="cameraStatusOn">
        <source>Camera receiver on — no camera connected</source>
        <translation>Camera receiver on — no camera connected</translation>
    </message>
    <message id="cameraStatusOne">
        <source>Receiving from 1 camera</source>
        <translation>Receiving from 1 camera</translation>
    </message>
    <message id="cameraStatusMany">
        <source>Receiving from %1 cameras</source>
        <translation>Receiving from %1 cameras</translation>
    </message>
    <message id="cameraPasswordNotStored">
        <source>The keychain did not take a camera password; it holds until the app quits.</source>
        <translation>The keychain did not take a camera password; it holds until the app quits.</translation>
    </message>
    <message id="cameraStatusFailed">
        <source>The camera receiver could not start: see Settings › Cameras.</source>
        <translation>The camera receiver could not start: see Settings › Cameras.</translation>
    </message>
    <message id="copyNotMadeMessage">
        <source>The smaller copy to send could not be made: the photo seems damaged.</source>
        <translation>The smaller copy to send could not be made: the photo seems damaged.</translation>
    </message>
    <message id="uploadSizeOption">
        <source>Upload size</source>
        <translation>Upload size</translation>
    </message>
    <message id="uploadSizeOriginal">
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message id="uploadSizeLarge">
        <source>Large (3840 px)</source>
        <translation>Large (3840 px)</translation>
    </message>
    <message id="uploadSizeWeb">
        <source>Web (2048 px)</source>
        <translation>Web (2048 px)</translation>
    </message>
    <message id="uploadSizeHint">
        <source>JPEG and PNG photos go as a smaller copy, so guests see them sooner over slow venue Wi-Fi. The photos in the folder stay as they are; videos always go as they are.</source>
        <translation>JPEG and PNG photos go as a smaller copy, so guests see them sooner over slow venue Wi-Fi. The photos in the folder stay as they are; videos always go as they are.</translation>
    </message>
    <message id="webSizeTag">
        <source>web size</source>
        <translation>web size</translation>
    </message>
    <message id="largeSizeTag">
        <source>large size</source>
        <translation>large size</translation>
    </message>
    <message id="sendOriginalButton">
        <source>Send original</source>
        <translation>Send original</translation>
    </message>
    <message id="statusNotPicked">
        <source>Not picked</source>
        <translation>Not picked</translation>
    </message>
    <message id="minRatingOption">
        <source>Photos to send</source>
        <translation>Photos to send</translation>
    </message>
    <message id="minRatingEvery">
        <source>Every photo</source>
        <translation>Every photo</translation>
    </message>
    <message id="minRatingStars">
        <source>%1 stars or more</source>
        <translation>%1 stars or more</translation>
    </message>
    <message id="minRatingOneStar">
        <source>1 star or more</source>
        <translation>1 star or more</translation>
    </message>
    <message id="minRatingHint">
        <source>Only the picks: a photo rated below the mark (in its XMP, its EXIF or an .xmp sidecar beside it) waits as “Not picked” and goes once its rating is raised. Videos always go.</source>
        <translation>Only the picks: a photo rated below the mark (in its XMP, its EXIF or an .xmp sidecar beside it) waits as “Not picked” and goes once its rating is raised. Videos always go.</translation>
    </message>
    <message id="statusHeld">
        <source>Held until %1</source>
        <translation>Held until %1</translation>
    </message>
    <message id="statusNotSent">
        <source>Not sent</source>
        <translation>Not sent</translation>
    </message>
    <message id="dontSendButton">
        <source>Don't send</source>
        <translation>Don't send</translation>
    </message>
    <message id="sendAnywayButton">
        <source>Send anyway</source>
        <translation>Send anyway</translation>
    </message>
    <message id="holdOption">
        <source>A moment to take it back</source>
        <translation>A moment to take it back</translation>
    </message>
    <message id="holdNone">
        <source>Send at once</source>
        <translation>Send at once</translation>
    </message>
    <message id="holdSecondsChoice">
        <source>%1 seconds</source>
        <translation>%1 seconds</translation>
    </message>
    <message id="holdOneMinute">
        <source>1 minute</source>
        <translation>1 minute</translation>
    </message>
    <message id="holdFiveMinutes">
        <source>5 minutes</source>
        <translation>5 minutes</translation>
    </message>
    <message id="holdHint">
        <source>Each new file waits this long once it is ready, so a blink or a test shot can still be taken back with “Don't send”.</source>
        <translation>Each new file waits this long once it is ready, so a blink or a test shot can still be taken back with “Don't send”.</translation>
    </message>
    <message id="captivePortalMessage">
        <source>Sign in to the venue's Wi-Fi — the network asks for a sign-in before uploads can go through</source>
        <translation>Sign in to the venue's Wi-Fi — the network asks for a sign-in before uploads can go through</translation>
    </message>
    <message id="meteredVideosWaitMessage">
        <source>On a metered connection: photos go, videos wait until the connection is not metered</source>
        <translation>On a metered connection: photos go, videos wait until the connection is not metered</translation>
    </message>
    <message id="meteredAllWaitMessage">
        <source>On a metered connection: uploads wait until the connection is not metered</source>
        <translation>On a metered connection: uploads wait until the connection is not metered</translation>
    </message>
    <message id="meteredOption">
        <source>On a metered connection</source>
        <translation>On a metered connection</translation>
    </message>
    <message id="meteredUpload">
        <source>Upload as usual</source>
        <translation>Upload as usual</translation>
    </message>
    <message id="meteredPhotos">
        <source>Photos only, videos wait</source>
        <translation>Photos only, videos wait</translation>
    </message>
    <message id="meteredPause">
        <source>Wait with uploads</source>
        <translation>Wait with uploads</translation>
    </message>
    <message id="meteredHint">
        <source>A phone's hotspot is usually metered: videos can wait for the venue's network so the data plan lasts.</source>
        <translation>A phone's hotspot is usually metered: videos can wait for the venue's network so the data plan lasts.</translation>
    </message>
    <message id="notifyHeldTitle">
        <source>New files wait a moment</source>
        <translation>New files wait a moment</translation>
    </message>
    <message id="notifyHeldOneMessage">
        <source>1 new file goes in %1 s.</source>
        <translation>1 new file goes in %1 s.</translation>
    </message>
    <message id="notifyHeldMessage">
        <source>%1 new files go in %2 s.</source>
        <translation>%1 new files go in %2 s.</translation>
    </message>
</context>
</TS>
