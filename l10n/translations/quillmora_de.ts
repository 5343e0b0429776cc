<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name></name>
    <message id="settingsTitle">
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message id="languageTitle">
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message id="languageEnglish">
        <source>English</source>
        <translation>Englisch</translation>
    </message>
    <message id="languageGerman">
        <source>German</source>
        <translation>Deutsch</translation>
    </message>
    <message id="setupTitle">
        <source>Setup</source>
        <translation>Einrichtung</translation>
    </message>
    <message id="watchFolderLabel">
        <source>Watch folder</source>
        <translation>Überwachter Ordner</translation>
    </message>
    <message id="chooseFolderButton">
        <source>Choose folder</source>
        <translation>Ordner wählen</translation>
    </message>
    <message id="includeSubfoldersLabel">
        <source>Include subfolders</source>
        <translation>Unterordner einbeziehen</translation>
    </message>
    <message id="photosLabel">
        <source>Photos</source>
        <translation>Fotos</translation>
    </message>
    <message id="apiKeyLabel">
        <source>API key</source>
        <translation>API-Schlüssel</translation>
    </message>
    <message id="loadEventsButton">
        <source>Load events</source>
        <translation>Events laden</translation>
    </message>
    <message id="targetEventLabel">
        <source>Target event</source>
        <translation>Ziel-Event</translation>
    </message>
    <message id="targetAlbumLabel">
        <source>Target album (optional)</source>
        <translation>Ziel-Album (optional)</translation>
    </message>
    <message id="errorPrefix">
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message id="saveSettingsButton">
        <source>Save settings</source>
        <translation>Einstellungen speichern</translation>
    </message>
    <message id="settingsSavedMessage">
        <source>Settings saved</source>
        <translation>Einstellungen gespeichert</translation>
    </message>
    <message id="missingApiKeyMessage">
        <source>Missing API key. Please enter your API key.</source>
        <translation>API-Schlüssel fehlt. Bitte API-Schlüssel eintragen.</translation>
    </message>
    <message id="apiKeyDisabledMessage">
        <source>The API key is disabled.</source>
        <translation>Der API-Schlüssel ist deaktiviert.</translation>
    </message>
    <message id="invalidApiKeyMessage">
        <source>Invalid API key. Please check your key.</source>
        <translation>Ungültiger API-Schlüssel. Bitte prüfen.</translation>
    </message>
    <message id="tooManyRequestsMessage">
        <source>Too many requests. Please wait and try again.</source>
        <translation>Zu viele Anfragen. Bitte kurz warten und erneut versuchen.</translation>
    </message>
    <message id="serverErrorMessage">
        <source>QuillMora server error. Please try again later.</source>
        <translation>Serverfehler bei QuillMora. Bitte später erneut versuchen.</translation>
    </message>
    <message id="apiUnreachableMessage">
        <source>Could not reach the API. Please check your internet connection.</source>
        <translation>Keine Verbindung zur API. Bitte Internetverbindung prüfen.</translation>
    </message>
    <message id="loadEventsFailedMessage">
        <source>Could not load events. Please check your input.</source>
        <translation>Events konnten nicht geladen werden. Bitte Eingaben prüfen.</translation>
    </message>
    <message id="watchingStatusTitle">
        <source>Watching status</source>
        <translation>Überwachungsstatus</translation>
    </message>
    <message id="watchingState">
        <source>Watching</source>
        <translation>Überwacht</translation>
    </message>
    <message id="pausedState">
        <source>Paused</source>
        <translation>Pausiert</translation>
    </message>
    <message id="pauseButton">
        <source>Pause</source>
        <translation>Pausieren</translation>
    </message>
    <message id="startButton">
        <source>Start</source>
        <translation>Starten</translation>
    </message>
    <message id="setupNotCompletedTitle">
        <source>Setup not completed</source>
        <translation>Einrichtung nicht abgeschlossen</translation>
    </message>
    <message id="queueCountersTitle">
        <source>Queue counters</source>
        <translation>Warteschlangen-Zähler</translation>
    </message>
    <message id="statusQueued">
        <source>Queued</source>
        <translation>Eingereiht</translation>
    </message>
    <message id="statusUploading">
        <source>Uploading</source>
        <translation>Lädt hoch</translation>
    </message>
    <message id="statusDone">
        <source>Done</source>
        <translation>Erledigt</translation>
    </message>
    <message id="statusFailed">
        <source>Failed</source>
        <translation>Fehlgeschlagen</translation>
    </message>
    <message id="retryFailedButton">
        <source>Retry failed</source>
        <translation>Fehlgeschlagene erneut versuchen</translation>
    </message>
    <message id="lastUploadsTitle">
        <source>Last uploads</source>
        <translation>Letzte Uploads</translation>
    </message>
    <message id="noUploadsYetMessage">
        <source>No uploads yet</source>
        <translation>Noch keine Uploads</translation>
    </message>
    <message id="missingSetupMessage">
        <source>Missing watch folder, API key, or target event.</source>
        <translation>Überwachter Ordner, API-Schlüssel oder Ziel-Event fehlt.</translation>
    </message>
    <message id="watchFolderMissingMessage">
        <source>Watch folder does not exist.</source>
        <translation>Überwachter Ordner existiert nicht.</translation>
    </message>
    <message id="watchFolderNoAccessMessage">
        <source>No access to watch folder. Please reselect the folder.</source>
        <translation>Kein Zugriff auf den überwachten Ordner. Bitte Ordner erneut auswählen.</translation>
    </message>
    <message id="noFileTypesSelectedMessage">
        <source>No file types selected.</source>
        <translation>Keine Dateitypen ausgewählt.</translation>
    </message>
    <message id="autoRetryAt">
        <source>auto retry at %1</source>
        <translation>Auto-Retry um %1</translation>
    </message>
    <message id="maxRetriesReached">
        <source>max retries reached</source>
        <translation>Maximale Retry-Versuche erreicht</translation>
    </message>
    <message id="settingsMenuAction">
        <source>&amp;Settings…</source>
        <translation>&amp;Einstellungen…</translation>
    </message>
    <message id="quitMenuAction">
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message id="fileMenuTitle">
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message id="openMenuLabel">
        <source>Open menu</source>
        <translation>Menü öffnen</translation>
    </message>
    <message id="backLabel">
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message id="uploadProgressLine">
        <source>%1 of %2 · %3/s</source>
        <translation>%1 von %2 · %3/s</translation>
    </message>
    <message id="loadSettingsFailedMessage">
        <source>The settings could not be loaded.</source>
        <translation>Die Einstellungen konnten nicht geladen werden.</translation>
    </message>
    <message id="retryButton">
        <source>Try again</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message id="statusReplaced">
        <source>Replaced by a newer version</source>
        <translation>Durch neuere Version ersetzt</translation>
    </message>
    <message id="fileNotReadyMessage">
        <source>File not ready (timeout).</source>
        <translation>Datei nicht bereit (Zeitüberschreitung).</translation>
    </message>
    <message id="fileGoneMessage">
        <source>The file is no longer in the folder.</source>
        <translation>Die Datei ist nicht mehr im Ordner.</translation>
    </message>
    <message id="notRegularFileMessage">
        <source>The file was replaced by a link or another kind of entry.</source>
        <translation>Die Datei wurde durch einen Link oder einen anderen Eintrag ersetzt.</translation>
    </message>
    <message id="missingUploadTargetMessage">
        <source>Missing API key or target event.</source>
        <translation>API-Schlüssel oder Ziel-Event fehlt.</translation>
    </message>
    <message id="skippedFilesMessage">
        <source>%1 files in the folder were not uploaded: they were there before watching began.</source>
        <translation>%1 Dateien im Ordner wurden nicht hochgeladen: Sie waren schon da, bevor die Überwachung begann.</translation>
    </message>
    <message id="uploadSkippedButton">
        <source>Upload %1 files</source>
        <translation>%1 Dateien hochladen</translation>
    </message>
    <message id="queueNotStoredMessage">
        <source>The upload queue cannot be saved right now; it is kept in memory and saved as soon as that works again.</source>
        <translation>Die Upload-Warteschlange kann gerade nicht gespeichert werden; sie bleibt im Speicher und wird gespeichert, sobald das wieder geht.</translation>
    </message>
    <message id="queueSetAsideMessage">
        <source>The saved upload queue was damaged and has been put aside; a new one was started.</source>
        <translation>Die gespeicherte Upload-Warteschlange war beschädigt und wurde beiseitegelegt; eine neue wurde angelegt.</translation>
    </message>
    <message id="quitConfirmTitle">
        <source>Uploads are not finished</source>
        <translation>Uploads sind nicht fertig</translation>
    </message>
    <message id="quitConfirmText">
        <source>%1 files are still waiting or uploading. They will resume at the next start.</source>
        <translation>%1 Dateien warten noch oder werden hochgeladen. Sie werden beim nächsten Start fortgesetzt.</translation>
    </message>
    <message id="quitButton">
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message id="keepRunningButton">
        <source>Keep running</source>
        <translation>Weiterlaufen lassen</translation>
    </message>
    <message id="skippedFileMessage">
        <source>1 file in the folder was not uploaded: it was there before watching began.</source>
        <translation>1 Datei im Ordner wurde nicht hochgeladen: Sie war schon da, bevor die Überwachung begann.</translation>
    </message>
    <message id="uploadSkippedFileButton">
        <source>Upload 1 file</source>
        <translation>1 Datei hochladen</translation>
    </message>
    <message id="uploadStalledLine">
        <source>%1 of %2 · stalled, no data moving</source>
        <translation>%1 von %2 · stockt, es fließen keine Daten</translation>
    </message>
    <message id="keyNotStoredMessage">
        <source>Settings saved, but the API key could not be stored in the system keychain. It is used until the app quits; enter it again after the next start.</source>
        <translation>Einstellungen gespeichert, aber der API-Schlüssel konnte nicht im Schlüsselbund des Systems gespeichert werden. Er gilt bis zum Beenden der App; nach dem nächsten Start bitte erneut eingeben.</translation>
    </message>
    <message id="keychainUnreadableMessage">
        <source>The API key could not be read from the system keychain (it may be locked or unavailable).</source>
        <translation>Der API-Schlüssel konnte nicht aus dem Schlüsselbund des Systems gelesen werden (er ist vielleicht gesperrt oder nicht verfügbar).</translation>
    </message>
    <message id="uploadRefusedMessage">
        <source>The service refused the upload (HTTP %1).</source>
        <translation>Der Dienst hat den Upload abgelehnt (HTTP %1).</translation>
    </message>
    <message id="connectionBrokeMessage">
        <source>The connection broke off.</source>
        <translation>Die Verbindung ist abgebrochen.</translation>
    </message>
    <message id="connectionStalledMessage">
        <source>The connection stalled: the server stopped answering.</source>
        <translation>Die Verbindung stockte: Der Server antwortete nicht mehr.</translation>
    </message>
    <message id="certificateMessage">
        <source>The server's certificate could not be verified.</source>
        <translation>Das Zertifikat des Servers konnte nicht geprüft werden.</translation>
    </message>
    <message id="redirectRefusedMessage">
        <source>The upload was redirected in a way that is not safe and was stopped.</source>
        <translation>Der Upload wurde auf unsichere Weise umgeleitet und abgebrochen.</translation>
    </message>
    <message id="fileUnreadableMessage">
        <source>The file cannot be read (no permission).</source>
        <translation>Die Datei kann nicht gelesen werden (keine Berechtigung).</translation>
    </message>
    <message id="uploadFailedMessage">
        <source>The upload failed.</source>
        <translation>Der Upload ist fehlgeschlagen.</translation>
    </message>
    <message id="pausingState">
        <source>Pausing — finishing the current upload</source>
        <translation>Wird pausiert – der laufende Upload wird noch beendet</translation>
    </message>
    <message id="watchingFailingState">
        <source>Watching — uploads are failing</source>
        <translation>Überwacht – Uploads schlagen fehl</translation>
    </message>
    <message id="watchingFolderLine">
        <source>Folder: %1</source>
        <translation>Ordner: %1</translation>
    </message>
    <message id="nextTryInSeconds">
        <source>Next try in %1 s</source>
        <translation>Nächster Versuch in %1 s</translation>
    </message>
    <message id="nextTryInMinutes">
        <source>Next try in %1 min</source>
        <translation>Nächster Versuch in %1 min</translation>
    </message>
    <message id="openFolderButton">
        <source>Open folder</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message id="trayOpenAction">
        <source>Open QuillMora Folder Uploader</source>
        <translation>QuillMora Folder Uploader öffnen</translation>
    </message>
    <message id="trayStillRunningTitle">
        <source>Still uploading</source>
        <translation>Lädt weiter hoch</translation>
    </message>
    <message id="trayStillRunningMessage">
        <source>QuillMora Folder Uploader keeps watching the folder. Quit it from this icon's menu.</source>
        <translation>QuillMora Folder Uploader überwacht den Ordner weiter. Beenden über das Menü dieses Symbols.</translation>
    </message>
    <message id="trayQueuedLine">
        <source>%1 waiting</source>
        <translation>%1 wartend</translation>
    </message>
    <message id="notifyFailedTitle">
        <source>Upload failed for good</source>
        <translation>Upload endgültig fehlgeschlagen</translation>
    </message>
    <message id="notifyFailedMessage">
        <source>%1: %2 Retry it from the status screen or the tray menu.</source>
        <translation>%1: %2 Erneut versuchen über die Statusseite oder das Menü des Symbols.</translation>
    </message>
    <message id="notifyUploadedTitle">
        <source>Photos uploaded</source>
        <translation>Fotos hochgeladen</translation>
    </message>
    <message id="notifyUploadedMessage">
        <source>%1 files uploaded to the event.</source>
        <translation>%1 Dateien in das Event hochgeladen.</translation>
    </message>
    <message id="uploadOptionsTitle">
        <source>Uploads</source>
        <translation>Uploads</translation>
    </message>
    <message id="uploadOptionsSubtitle">
        <source>Start, order and speed</source>
        <translation>Start, Reihenfolge und Tempo</translation>
    </message>
    <message id="startAtLaunchOption">
        <source>Start watching when the app starts</source>
        <translation>Beim Start der App sofort überwachen</translation>
    </message>
    <message id="startWithSessionOption">
        <source>Open the app when I log in</source>
        <translation>App beim Anmelden öffnen</translation>
    </message>
    <message id="photosFirstOption">
        <source>Upload photos before videos</source>
        <translation>Fotos vor Videos hochladen</translation>
    </message>
    <message id="photosFirstHint">
        <source>A long video then does not hold back the photos that arrive after it.</source>
        <translation>Ein langes Video hält dann die Fotos nicht auf, die danach ankommen.</translation>
    </message>
    <message id="uploadLimitOption">
        <source>Limit the upload speed</source>
        <translation>Upload-Geschwindigkeit begrenzen</translation>
    </message>
    <message id="mbitPerSecondSuffix">
        <source> Mbit/s</source>
        <translation> Mbit/s</translation>
    </message>
    <message id="uploadLimitHint">
        <source>Leaves room for others on a shared network. All uploads together stay within it.</source>
        <translation>Lässt anderen im geteilten Netz Platz. Alle Uploads zusammen bleiben darunter.</translation>
    </message>
    <message id="autostartFailed">
        <source>The app could not be added to or removed from the programs that start at login.</source>
        <translation>Die App konnte nicht zu den Programmen, die beim Anmelden starten, hinzugefügt oder daraus entfernt werden.</translation>
    </message>
    <message id="uploadLimitSlower">
        <source>Lower the speed limit</source>
        <translation>Grenze senken</translation>
    </message>
    <message id="uploadLimitFaster">
        <source>Raise the speed limit</source>
        <translation>Grenze anheben</translation>
    </message>
    <message id="watchingFolderGoneState">
        <source>Watching — the folder is missing</source>
        <translation>Überwacht — der Ordner fehlt</translation>
    </message>
    <message id="notifyProblemTitle">
        <source>Uploads are held up</source>
        <translation>Uploads stocken</translation>
    </message>
    <message id="showLogEntry">
        <source>Activity log</source>
        <translation>Aktivitätsprotokoll</translation>
    </message>
    <message id="languageSystem">
        <source>System language (%1)</source>
        <translation>Systemsprache (%1)</translation>
    </message>
    <message id="uploadSizesLine">
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message id="timeLeftSeconds">
        <source>about %1 s left</source>
        <translation>noch etwa %1 s</translation>
    </message>
    <message id="timeLeftMinutes">
        <source>about %1 min left</source>
        <translation>noch etwa %1 min</translation>
    </message>
    <message id="queueTotalsLine">
        <source>%1 files still to upload, %2</source>
        <translation>Noch %1 Dateien hochzuladen, %2</translation>
    </message>
    <message id="queueTotalsOneLine">
        <source>%1 file still to upload, %2</source>
        <translation>Noch %1 Datei hochzuladen, %2</translation>
    </message>
    <message id="saveAndStartButton">
        <source>Save and start</source>
        <translation>Speichern und starten</translation>
    </message>
    <message id="unsavedChangesTitle">
        <source>Unsaved changes</source>
        <translation>Ungespeicherte Änderungen</translation>
    </message>
    <message id="unsavedChangesText">
        <source>The setup has changes that are not saved yet. Save them before leaving?</source>
        <translation>Die Einrichtung hat Änderungen, die noch nicht gespeichert sind. Vor dem Verlassen speichern?</translation>
    </message>
    <message id="discardChangesButton">
        <source>Discard</source>
        <translation>Verwerfen</translation>
    </message>
    <message id="cancelButton">
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message id="parallelUploadsOption">
        <source>Uploads at the same time</source>
        <translation>Gleichzeitige Uploads</translation>
    </message>
    <message id="parallelUploadsHint">
        <source>One at a time suits most networks. Two or three can keep a link with a long delay busy.</source>
        <translation>Einer nach dem anderen passt zu den meisten Netzen. Zwei oder drei können eine Verbindung mit langer Laufzeit besser auslasten.</translation>
    </message>
    <message id="resumeAfterInterruptionOption">
        <source>Resume watching after a crash or power cut</source>
        <translation>Nach einem Absturz oder Stromausfall weiter überwachen</translation>
    </message>
    <message id="quitConfirmTextPaused">
        <source>%1 files are still waiting or uploading. They will resume when you start watching again.</source>
        <translation>%1 Dateien warten noch oder werden hochgeladen. Sie werden fortgesetzt, sobald Sie die Überwachung wieder starten.</translation>
    </message>
    <message id="uploadCopiesAgainOption">
        <source>Upload copies of photos already sent</source>
        <translation>Kopien bereits gesendeter Fotos erneut hochladen</translation>
    </message>
    <message id="statusAlreadyUploaded">
        <source>Already uploaded</source>
        <translation>Bereits hochgeladen</translation>
    </message>
    <message id="leftBehindMessage">
        <source>Not sent: the event was changed while it waited.</source>
        <translation>Nicht gesendet: Das Event wurde gewechselt, während die Datei wartete.</translation>
    </message>
    <message id="changeTargetTitle">
        <source>Files are waiting</source>
        <translation>Dateien warten</translation>
    </message>
    <message id="changeTargetText">
        <source>%1 files are waiting to be uploaded to the event they were found for. Where should they go?</source>
        <translation>%1 Dateien warten darauf, in das Event hochgeladen zu werden, für das sie gefunden wurden. Wohin sollen sie?</translation>
    </message>
    <message id="keepTargetButton">
        <source>To their event</source>
        <translation>In ihr Event</translation>
    </message>
    <message id="moveTargetButton">
        <source>To the new event</source>
        <translation>In das neue Event</translation>
    </message>
    <message id="leaveWaitingButton">
        <source>Do not send them</source>
        <translation>Nicht senden</translation>
    </message>
    <message id="trayStillWatchingTitle">
        <source>Still watching</source>
        <translation>Überwacht weiter</translation>
    </message>
    <message id="quitConfirmTextOne">
        <source>1 file is still waiting or uploading. It will resume at the next start.</source>
        <translation>1 Datei wartet noch oder wird hochgeladen. Sie wird beim nächsten Start fortgesetzt.</translation>
    </message>
    <message id="quitConfirmTextPausedOne">
        <source>1 file is still waiting or uploading. It will resume when you start watching again.</source>
        <translation>1 Datei wartet noch oder wird hochgeladen. Sie wird fortgesetzt, sobald Sie die Überwachung wieder starten.</translation>
    </message>
    <message id="changeTargetTextOne">
        <source>1 file is waiting to be uploaded to the event it was found for. Where should it go?</source>
        <translation>1 Datei wartet darauf, in das Event hochgeladen zu werden, für das sie gefunden wurde. Wohin soll sie?</translation>
    </message>
    <message id="notifyUploadedOneMessage">
        <source>1 file uploaded to the event.</source>
        <translation>1 Datei in das Event hochgeladen.</translation>
    </message>
    <message id="commandLineDescription">
        <source>Uploads every new photo and video written into a folder to an event of the QuillMora photo service. The folder, event and album are chosen in the app's setup.</source>
        <translation>Lädt jedes neue Foto und Video, das in einen Ordner geschrieben wird, in ein Event des Fotodienstes QuillMora hoch. Ordner, Event und Album werden in der Einrichtung der App gewählt.</translation>
    </message>
    <message id="chooseFolderDialogTitle">
        <source>Choose the folder to watch</source>
        <translation>Zu überwachenden Ordner wählen</translation>
    </message>
    <message id="watchingWaitingState">
        <source>Watching — uploads are waiting for QuillMora</source>
        <translation>Überwacht – Uploads warten auf QuillMora</translation>
    </message>
    <message id="retryingUnreachableLine">
        <source>Can't reach QuillMora — retrying in %1</source>
        <translation>QuillMora nicht erreichbar – neuer Versuch in %1</translation>
    </message>
    <message id="retryingServerLine">
        <source>QuillMora is having trouble — retrying in %1</source>
        <translation>QuillMora hat Probleme – neuer Versuch in %1</translation>
    </message>
    <message id="retryingUnreachableNowLine">
        <source>Can't reach QuillMora — retrying now</source>
        <translation>QuillMora nicht erreichbar – neuer Versuch läuft</translation>
    </message>
    <message id="retryingServerNowLine">
        <source>QuillMora is having trouble — retrying now</source>
        <translation>QuillMora hat Probleme – neuer Versuch läuft</translation>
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
        <translation>Uploads warten</translation>
    </message>
    <message id="notifyStuckMessage">
        <source>QuillMora has not been reachable for %1 minutes. The app keeps trying.</source>
        <translation>QuillMora ist seit %1 Minuten nicht erreichbar. Die App versucht es weiter.</translation>
    </message>
    <message id="notifyFlowingTitle">
        <source>Uploads are moving again</source>
        <translation>Uploads laufen wieder</translation>
    </message>
    <message id="notifyFlowingMessage">
        <source>QuillMora answers again; the waiting files are being uploaded.</source>
        <translation>QuillMora antwortet wieder; die wartenden Dateien werden hochgeladen.</translation>
    </message>
    <message id="otherKindsMessage">
        <source>%1 files of other kinds are not uploaded: %2</source>
        <translation>%1 Dateien anderer Art werden nicht hochgeladen: %2</translation>
    </message>
    <message id="otherKindsOneMessage">
        <source>1 file of another kind is not uploaded: %1</source>
        <translation>1 Datei anderer Art wird nicht hochgeladen: %1</translation>
    </message>
    <message id="subfolderNoAccessMessage">
        <source>The subfolder %1 cannot be read: no permission. Photos in it are not uploaded until it can be read; everything else is watched.</source>
        <translation>Der Unterordner %1 kann nicht gelesen werden: keine Berechtigung. Fotos darin werden erst hochgeladen, wenn er lesbar ist; alles andere wird überwacht.</translation>
    </message>
    <message id="statusBeingWritten">
        <source>Being written…</source>
        <translation>Wird geschrieben …</translation>
    </message>
    <message id="problemsOnlyButton">
        <source>Problems only</source>
        <translation>Nur Probleme</translation>
    </message>
    <message id="noProblemsMessage">
        <source>No problems</source>
        <translation>Keine Probleme</translation>
    </message>
    <message id="sleepInhibitReason">
        <source>Photos are being uploaded to the event</source>
        <translation>Fotos werden in das Event hochgeladen</translation>
    </message>
    <message id="activityEmpty">
        <source>Nothing has been recorded yet.</source>
        <translation>Noch ist nichts aufgezeichnet.</translation>
    </message>
    <message id="copyLogButton">
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message id="saveLogButton">
        <source>Save as…</source>
        <translation>Speichern unter…</translation>
    </message>
    <message id="saveLogTitle">
        <source>Save the activity log</source>
        <translation>Aktivitätsprotokoll speichern</translation>
    </message>
    <message id="logCopiedMessage">
        <source>The activity log is on the clipboard.</source>
        <translation>Das Aktivitätsprotokoll ist in der Zwischenablage.</translation>
    </message>
    <message id="logSavedMessage">
        <source>Saved as %1</source>
        <translation>Gespeichert als %1</translation>
    </message>
    <message id="logSaveFailed">
        <source>The activity log could not be saved: %1</source>
        <translation>Das Aktivitätsprotokoll konnte nicht gespeichert werden: %1</translation>
    </message>
    <message id="quitLosesQueueText">
        <source>The upload queue cannot be saved: the disk is full or cannot be written. If you quit now, photos already uploaded may be offered or sent again at the next start. Free some space first, or keep the app running.</source>
        <translation>Die Upload-Warteschlange kann nicht gespeichert werden: Der Datenträger ist voll oder nicht beschreibbar. Wenn Sie jetzt beenden, werden bereits hochgeladene Fotos beim nächsten Start womöglich erneut angeboten oder gesendet. Schaffen Sie zuerst Platz, oder lassen Sie die App weiterlaufen.</translation>
    </message>
    <message id="folderOpenFailed">
        <source>No program could open the folder. It is here: %1</source>
        <translation>Kein Programm konnte den Ordner öffnen. Er liegt hier: %1</translation>
    </message>
    <message id="safeLineAllThere">
        <source>All %1 files are at QuillMora</source>
        <translation>Alle %1 Dateien sind bei QuillMora</translation>
    </message>
    <message id="safeLineAllThereOne">
        <source>1 file is at QuillMora</source>
        <translation>1 Datei ist bei QuillMora</translation>
    </message>
    <message id="safeLineToGo">
        <source>%1 files to go</source>
        <translation>%1 Dateien ausstehend</translation>
    </message>
    <message id="safeLineToGoOne">
        <source>1 file to go</source>
        <translation>1 Datei ausstehend</translation>
    </message>
    <message id="safeLineAboutSeconds">
        <source>about %1 s</source>
        <translation>etwa %1 s</translation>
    </message>
    <message id="safeLineAboutMinutes">
        <source>about %1 min</source>
        <translation>etwa %1 min</translation>
    </message>
    <message id="safeLineAboutHours">
        <source>about %1 h</source>
        <translation>etwa %1 h</translation>
    </message>
    <message id="safeLinePaused">
        <source>Paused — %1 files wait</source>
        <translation>Pausiert — %1 Dateien warten</translation>
    </message>
    <message id="safeLinePausedOne">
        <source>Paused — 1 file waits</source>
        <translation>Pausiert — 1 Datei wartet</translation>
    </message>
    <message id="safeLineWaiting">
        <source>Waiting for QuillMora — %1 files wait, next try in %2 s</source>
        <translation>Warten auf QuillMora — %1 Dateien warten, nächster Versuch in %2 s</translation>
    </message>
    <message id="safeLineWaitingOne">
        <source>Waiting for QuillMora — 1 file waits, next try in %1 s</source>
        <translation>Warten auf QuillMora — 1 Datei wartet, nächster Versuch in %1 s</translation>
    </message>
    <message id="rowWaitingUnreachable">
        <source>QuillMora cannot be reached</source>
        <translation>QuillMora ist nicht erreichbar</translation>
    </message>
    <message id="rowWaitingTrouble">
        <source>QuillMora is not answering as it should</source>
        <translation>QuillMora antwortet gerade nicht wie erwartet</translation>
    </message>
    <message id="quitGoesTo">
        <source>They go to %1.</source>
        <translation>Sie gehen an %1.</translation>
    </message>
    <message id="quitGoesToOne">
        <source>It goes to %1.</source>
        <translation>Sie geht an %1.</translation>
    </message>
    <message id="wholeEventChoice">
        <source>(whole event)</source>
        <translation>(ganzes Event)</translation>
    </message>
    <message id="changeTargetEvents">
        <source>Found for: %1. Now chosen: %2.</source>
        <translation>Gefunden für: %1. Jetzt gewählt: %2.</translation>
    </message>
    <message id="notifyUploadedToMessage">
        <source>%1 files uploaded to %2.</source>
        <translation>%1 Dateien nach %2 hochgeladen.</translation>
    </message>
    <message id="notifyUploadedToOneMessage">
        <source>1 file uploaded to %1.</source>
        <translation>1 Datei nach %1 hochgeladen.</translation>
    </message>
    <message id="pauseNowButton">
        <source>Pause now</source>
        <translation>Sofort pausieren</translation>
    </message>
    <message id="pauseForHalfHourAction">
        <source>Pause for 30 min</source>
        <translation>30 Min. pausieren</translation>
    </message>
    <message id="pauseForHourAction">
        <source>Pause for 1 h</source>
        <translation>1 Std. pausieren</translation>
    </message>
    <message id="pausedUntilState">
        <source>Paused until %1</source>
        <translation>Pausiert bis %1</translation>
    </message>
    <message id="unreachableWhereDetail">
        <source>What is in the way: your network or the service.</source>
        <translation>Im Weg ist Ihr Netzwerk oder der Dienst.</translation>
    </message>
    <message id="exportListButton">
        <source>Export list of uploads…</source>
        <translation>Liste der Uploads exportieren…</translation>
    </message>
    <message id="exportListTitle">
        <source>Export the list of uploads</source>
        <translation>Liste der Uploads exportieren</translation>
    </message>
    <message id="listExportedMessage">
        <source>%1 files listed in %2</source>
        <translation>%1 Dateien in %2 aufgeführt</translation>
    </message>
    <message id="listExportedOneMessage">
        <source>1 file listed in %1</source>
        <translation>1 Datei in %1 aufgeführt</translation>
    </message>
    <message id="listExportFailed">
        <source>The list could not be saved: %1</source>
        <translation>Die Liste konnte nicht gespeichert werden: %1</translation>
    </message>
    <message id="csvNameHeader">
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message id="csvFolderHeader">
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message id="csvSizeHeader">
        <source>Size (bytes)</source>
        <translation>Größe (Bytes)</translation>
    </message>
    <message id="csvDigestHeader">
        <source>Content digest</source>
        <translation>Inhalts-Prüfsumme</translation>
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
        <translation>Status</translation>
    </message>
    <message id="csvTimeHeader">
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message id="camerasTitle">
        <source>Cameras</source>
        <translation>Kameras</translation>
    </message>
    <message id="camerasSubtitle">
        <source>Receive straight from cameras over FTP</source>
        <translation>Direkt von Kameras per FTP empfangen</translation>
    </message>
    <message id="cameraReceiverOption">
        <source>Receive photos from cameras (FTP/FTPS)</source>
        <translation>Fotos von Kameras empfangen (FTP/FTPS)</translation>
    </message>
    <message id="cameraReceiverHint">
        <source>Cameras send each photo to this laptop; it lands in the watch folder and goes to QuillMora like any other.</source>
        <translation>Kameras senden jedes Foto an diesen Laptop; es landet im überwachten Ordner und geht wie jedes andere zu QuillMora.</translation>
    </message>
    <message id="cameraAddressLabel">
        <source>Listen on</source>
        <translation>Empfangen auf</translation>
    </message>
    <message id="cameraAddressNone">
        <source>Choose an address</source>
        <translation>Adresse wählen</translation>
    </message>
    <message id="cameraAddressLoopback">
        <source>%1 (this laptop only)</source>
        <translation>%1 (nur dieser Laptop)</translation>
    </message>
    <message id="cameraPortLabel">
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message id="cameraPassiveLabel">
        <source>Passive ports</source>
        <translation>Passive Ports</translation>
    </message>
    <message id="cameraEncryptionLabel">
        <source>Encryption</source>
        <translation>Verschlüsselung</translation>
    </message>
    <message id="cameraEncryptionOffered">
        <source>FTPS offered</source>
        <translation>FTPS angeboten</translation>
    </message>
    <message id="cameraEncryptionRequired">
        <source>FTPS required</source>
        <translation>FTPS erforderlich</translation>
    </message>
    <message id="cameraFolderPerCameraOption">
        <source>A folder for each camera</source>
        <translation>Ein Ordner pro Kamera</translation>
    </message>
    <message id="cameraFolderNeedsSubfolders">
        <source>Files in subfolders go only while “Include subfolders” is on in the setup.</source>
        <translation>Dateien in Unterordnern gehen nur, solange „Unterordner einbeziehen“ in der Einrichtung an ist.</translation>
    </message>
    <message id="cameraStateOff">
        <source>The receiver is off.</source>
        <translation>Der Empfang ist aus.</translation>
    </message>
    <message id="cameraStateNoAddress">
        <source>Choose the address cameras send to.</source>
        <translation>Wählen Sie die Adresse, an die Kameras senden.</translation>
    </message>
    <message id="cameraStateNoFolder">
        <source>Choose a watch folder in the setup first.</source>
        <translation>Wählen Sie zuerst in der Einrichtung einen Ordner.</translation>
    </message>
    <message id="cameraStateNoCameras">
        <source>Add a camera to start receiving.</source>
        <translation>Fügen Sie eine Kamera hinzu, um zu empfangen.</translation>
    </message>
    <message id="cameraStateStarting">
        <source>Starting…</source>
        <translation>Startet …</translation>
    </message>
    <message id="cameraStateListening">
        <source>Listening on %1, port %2.</source>
        <translation>Empfängt auf %1, Port %2.</translation>
    </message>
    <message id="cameraStatePortInUse">
        <source>Port %1 is in use by another program. Choose another port.</source>
        <translation>Port %1 wird von einem anderen Programm benutzt. Wählen Sie einen anderen Port.</translation>
    </message>
    <message id="cameraStateAddressGone">
        <source>%1 is not an address of this laptop any more. Choose another.</source>
        <translation>%1 ist keine Adresse dieses Laptops mehr. Wählen Sie eine andere.</translation>
    </message>
    <message id="cameraStateNoAccess">
        <source>Ports below 1024 need special rights. Choose a port from 1024 up.</source>
        <translation>Ports unter 1024 brauchen besondere Rechte. Wählen Sie einen Port ab 1024.</translation>
    </message>
    <message id="cameraStateFailed">
        <source>The receiver could not start.</source>
        <translation>Der Empfang konnte nicht starten.</translation>
    </message>
    <message id="cameraNameLabel">
        <source>New camera</source>
        <translation>Neue Kamera</translation>
    </message>
    <message id="cameraAddButton">
        <source>Add camera</source>
        <translation>Kamera hinzufügen</translation>
    </message>
    <message id="cameraNameInvalid">
        <source>Use letters, digits, - and _ (up to 32), a name not taken yet.</source>
        <translation>Buchstaben, Ziffern, - und _ (bis zu 32), ein noch freier Name.</translation>
    </message>
    <message id="cameraRenewButton">
        <source>Renew password</source>
        <translation>Neues Passwort</translation>
    </message>
    <message id="cameraRemoveButton">
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message id="cameraLineConnected">
        <source>Camera %1 — connected from %2, %3 photos, last %4</source>
        <translation>Kamera %1 — verbunden von %2, %3 Fotos, zuletzt %4</translation>
    </message>
    <message id="cameraLineConnectedNone">
        <source>Camera %1 — connected from %2, no photos yet</source>
        <translation>Kamera %1 — verbunden von %2, noch keine Fotos</translation>
    </message>
    <message id="cameraLineIdle">
        <source>Camera %1 — not connected, %2 photos</source>
        <translation>Kamera %1 — nicht verbunden, %2 Fotos</translation>
    </message>
    <message id="cameraSetupTitle">
        <source>What to enter in the camera</source>
        <translation>Was in die Kamera gehört</translation>
    </message>
    <message id="cameraSetupCamera">
        <source>Camera</source>
        <translation>Kamera</translation>
    </message>
    <message id="cameraSetupAddress">
        <source>Server address</source>
        <translation>Serveradresse</translation>
    </message>
    <message id="cameraSetupPort">
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message id="cameraSetupMode">
        <source>Mode</source>
        <translation>Modus</translation>
    </message>
    <message id="cameraSetupPassive">
        <source>Passive</source>
        <translation>Passiv</translation>
    </message>
    <message id="cameraSetupUser">
        <source>User</source>
        <translation>Benutzer</translation>
    </message>
    <message id="cameraSetupPassword">
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message id="cameraSetupPasswordHidden">
        <source>Shown once when made — renew it to see a new one</source>
        <translation>Nur beim Erstellen sichtbar — erneuern Sie es für ein neues</translation>
    </message>
    <message id="cameraSetupFolder">
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message id="cameraSetupEncryption">
        <source>FTPS</source>
        <translation>FTPS</translation>
    </message>
    <message id="cameraSetupFingerprint">
        <source>Fingerprint (SHA-256)</source>
        <translation>Fingerabdruck (SHA-256)</translation>
    </message>
    <message id="cameraSetupCopy">
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message id="cameraSetupCopied">
        <source>Copied.</source>
        <translation>Kopiert.</translation>
    </message>
    <message id="cameraTestButton">
        <source>Test from this laptop</source>
        <translation>Von diesem Laptop testen</translation>
    </message>
    <message id="cameraTestRunning">
        <source>Testing…</source>
        <translation>Wird getestet …</translation>
    </message>
    <message id="cameraTestPassed">
        <source>Everything worked: connection, encryption, login, passive data connection and a test file.</source>
        <translation>Alles hat geklappt: Verbindung, Verschlüsselung, Anmeldung, passive Datenverbindung und eine Testdatei.</translation>
    </message>
    <message id="cameraTestFailedConnect">
        <source>The receiver could not be reached: %1</source>
        <translation>Der Empfang war nicht erreichbar: %1</translation>
    </message>
    <message id="cameraTestFailedEncryption">
        <source>Connected, but encryption failed: %1</source>
        <translation>Verbunden, aber die Verschlüsselung schlug fehl: %1</translation>
    </message>
    <message id="cameraTestFailedLogin">
        <source>Connected, but the login failed: %1</source>
        <translation>Verbunden, aber die Anmeldung schlug fehl: %1</translation>
    </message>
    <message id="cameraTestFailedData">
        <source>Logged in, but the passive data connection failed (a firewall?): %1</source>
        <translation>Angemeldet, aber die passive Datenverbindung schlug fehl (eine Firewall?): %1</translation>
    </message>
    <message id="cameraTestFailedTransfer">
        <source>Connected, but the test file did not go through: %1</source>
        <translation>Verbunden, aber die Testdatei ging nicht durch: %1</translation>
    </message>
    <message id="cameraRefusalsTitle">
        <source>Last refusals</source>
        <translation>Letzte Abweisungen</translation>
    </message>
    <message id="cameraRefusalsNone">
        <source>None so far.</source>
        <translation>Bisher keine.</translation>
    </message>
    <message id="cameraRefusalLine">
        <source>%1 — %2: %3</source>
        <translation>%1 — %2: %3</translation>
    </message>
    <message id="cameraRefusalWrongPassword">
        <source>wrong user name or password</source>
        <translation>falscher Benutzername oder falsches Passwort</translation>
    </message>
    <message id="cameraRefusalAnonymous">
        <source>anonymous login</source>
        <translation>anonyme Anmeldung</translation>
    </message>
    <message id="cameraRefusalLockedOut">
        <source>locked out after repeated wrong passwords</source>
        <translation>nach wiederholt falschen Passwörtern gesperrt</translation>
    </message>
    <message id="cameraRefusalTooMany">
        <source>too many connections</source>
        <translation>zu viele Verbindungen</translation>
    </message>
    <message id="cameraRefusalTlsRequired">
        <source>encryption required</source>
        <translation>Verschlüsselung erforderlich</translation>
    </message>
    <message id="cameraRefusalTlsFailed">
        <source>TLS refused</source>
        <translation>TLS abgelehnt</translation>
    </message>
    <message id="cameraRefusalOutside">
        <source>path outside the camera's folder</source>
        <translation>Pfad außerhalb des Kameraordners</translation>
    </message>
    <message id="cameraRefusalActive">
        <source>active mode to another address</source>
        <translation>aktiver Modus zu einer anderen Adresse</translation>
    </message>
    <message id="cameraRefusalPassive">
        <source>passive port blocked</source>
        <translation>passiver Port blockiert</translation>
    </message>
    <message id="cameraRefusalTooLarge">
        <source>file too large</source>
        <translation>Datei zu groß</translation>
    </message>
    <message id="cameraRefusalNoSpace">
        <source>disk full</source>
        <translation>Datenträger voll</translation>
    </message>
    <message id="cameraRefusalIdle">
        <source>idle too long</source>
        <translation>zu lange untätig</translation>
    </message>
    <message id="cameraStatusOn">
        <source>Camera receiver on — no camera connected</source>
        <translation>Kameraempfang an — keine Kamera verbunden</translation>
    </message>
    <message id="cameraStatusOne">
        <source>Receiving from 1 camera</source>
        <translation>Empfang von 1 Kamera</translation>
    </message>
    <message id="cameraStatusMany">
        <source>Receiving from %1 cameras</source>
        <translation>Empfang von %1 Kameras</translation>
    </message>
    <message id="cameraPasswordNotStored">
        <source>The keychain did not take a camera password; it holds until the app quits.</source>
        <translation>Der Schlüsselbund hat ein Kamerapasswort nicht übernommen; es gilt, bis die App beendet wird.</translation>
    </message>
    <message id="cameraStatusFailed">
        <source>The camera receiver could not start: see Settings › Cameras.</source>
        <translation>Der Kameraempfang konnte nicht starten: siehe Einstellungen › Kameras.</translation>
    </message>
    <message id="copyNotMadeMessage">
        <source>The smaller copy to send could not be made: the photo seems damaged.</source>
        <translation>Die kleinere Kopie zum Senden ließ sich nicht erstellen: Das Foto scheint beschädigt.</translation>
    </message>
    <message id="uploadSizeOption">
        <source>Upload size</source>
        <translation>Uploadgröße</translation>
    </message>
    <message id="uploadSizeOriginal">
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message id="uploadSizeLarge">
        <source>Large (3840 px)</source>
        <translation>Groß (3840 px)</translation>
    </message>
    <message id="uploadSizeWeb">
        <source>Web (2048 px)</source>
        <translation>Web (2048 px)</translation>
    </message>
    <message id="uploadSizeHint">
        <source>JPEG and PNG photos go as a smaller copy, so guests see them sooner over slow venue Wi-Fi. The photos in the folder stay as they are; videos always go as they are.</source>
        <translation>JPEG- und PNG-Fotos gehen als kleinere Kopie hinaus, so sehen die Gäste sie über langsames WLAN früher. Die Fotos im Ordner bleiben unverändert; Videos gehen immer unverändert hinaus.</translation>
    </message>
    <message id="webSizeTag">
        <source>web size</source>
        <translation>Webgröße</translation>
    </message>
    <message id="largeSizeTag">
        <source>large size</source>
        <translation>Großformat</translation>
    </message>
    <message id="sendOriginalButton">
        <source>Send original</source>
        <translation>Original senden</translation>
    </message>
    <message id="statusNotPicked">
        <source>Not picked</source>
        <translation>Nicht ausgewählt</translation>
    </message>
    <message id="minRatingOption">
        <source>Photos to send</source>
        <translation>Zu sendende Fotos</translation>
    </message>
    <message id="minRatingEvery">
        <source>Every photo</source>
        <translation>Jedes Foto</translation>
    </message>
    <message id="minRatingStars">
        <source>%1 stars or more</source>
        <translation>Ab %1 Sternen</translation>
    </message>
    <message id="minRatingOneStar">
        <source>1 star or more</source>
        <translation>Ab 1 Stern</translation>
    </message>
    <message id="minRatingHint">
        <source>Only the picks: a photo rated below the mark (in its XMP, its EXIF or an .xmp sidecar beside it) waits as “Not picked” and goes once its rating is raised. Videos always go.</source>
        <translation>Nur die Auswahl: Ein Foto mit weniger Sternen (in seinem XMP, seinem EXIF oder einer .xmp-Datei daneben) wartet als „Nicht ausgewählt“ und geht, sobald es höher bewertet ist. Videos gehen immer.</translation>
    </message>
    <message id="statusHeld">
        <source>Held until %1</source>
        <translation>Zurückgehalten bis %1</translation>
    </message>
    <message id="statusNotSent">
        <source>Not sent</source>
        <translation>Nicht gesendet</translation>
    </message>
    <message id="dontSendButton">
        <source>Don't send</source>
        <translation>Nicht senden</translation>
    </message>
    <message id="sendAnywayButton">
        <source>Send anyway</source>
        <translation>Trotzdem senden</translation>
    </message>
    <message id="holdOption">
        <source>A moment to take it back</source>
        <translation>Kurz zurückhalten</translation>
    </message>
    <message id="holdNone">
        <source>Send at once</source>
        <translation>Sofort senden</translation>
    </message>
    <message id="holdSecondsChoice">
        <source>%1 seconds</source>
        <translation>%1 Sekunden</translation>
    </message>
    <message id="holdOneMinute">
        <source>1 minute</source>
        <translation>1 Minute</translation>
    </message>
    <message id="holdFiveMinutes">
        <source>5 minutes</source>
        <translation>5 Minuten</translation>
    </message>
    <message id="holdHint">
        <source>Each new file waits this long once it is ready, so a blink or a test shot can still be taken back with “Don't send”.</source>
        <translation>Jede neue Datei wartet so lange, sobald sie bereit ist: So lässt sich ein Blinzler oder ein Testbild noch mit „Nicht senden“ zurückhalten.</translation>
    </message>
    <message id="captivePortalMessage">
        <source>Sign in to the venue's Wi-Fi — the network asks for a sign-in before uploads can go through</source>
        <translation>Im WLAN des Veranstaltungsorts anmelden – das Netz verlangt eine Anmeldung, bevor Uploads durchgehen</translation>
    </message>
    <message id="meteredVideosWaitMessage">
        <source>On a metered connection: photos go, videos wait until the connection is not metered</source>
        <translation>Getaktete Verbindung: Fotos gehen, Videos warten, bis die Verbindung nicht mehr getaktet ist</translation>
    </message>
    <message id="meteredAllWaitMessage">
        <source>On a metered connection: uploads wait until the connection is not metered</source>
        <translation>Getaktete Verbindung: Uploads warten, bis die Verbindung nicht mehr getaktet ist</translation>
    </message>
    <message id="meteredOption">
        <source>On a metered connection</source>
        <translation>Bei getakteter Verbindung</translation>
    </message>
    <message id="meteredUpload">
        <source>Upload as usual</source>
        <translation>Normal hochladen</translation>
    </message>
    <message id="meteredPhotos">
        <source>Photos only, videos wait</source>
        <translation>Nur Fotos, Videos warten</translation>
    </message>
    <message id="meteredPause">
        <source>Wait with uploads</source>
        <translation>Uploads warten lassen</translation>
    </message>
    <message id="meteredHint">
        <source>A phone's hotspot is usually metered: videos can wait for the venue's network so the data plan lasts.</source>
        <translation>Der Hotspot eines Telefons ist meist getaktet: Videos können auf das Netz des Veranstaltungsorts warten, damit das Datenvolumen reicht.</translation>
    </message>
    <message id="notifyHeldTitle">
        <source>New files wait a moment</source>
        <translation>Neue Dateien warten kurz</translation>
    </message>
    <message id="notifyHeldOneMessage">
        <source>1 new file goes in %1 s.</source>
        <translation>1 neue Datei geht in %1 s hinaus.</translation>
    </message>
    <message id="notifyHeldMessage">
        <source>%1 new files go in %2 s.</source>
        <translation>%1 neue Dateien gehen in %2 s hinaus.</translation>
    </message>
</context>
</TS>
