// Starts `kinsmith lsp` for the system files that VS Code opens, and starts it anew when the
// program's setting (kinsmith.path) changes or on the command "Restart the Language Server".
'use strict';

const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');
const { findProgram } = require('./program.js');

let client;

function setting() {
    const name = vscode.workspace.getConfiguration('kinsmith').get('path');
    return typeof name === 'string' && name.trim() !== '' ? name : 'kinsmith';
}

// Says so, without waiting for the user to answer.
async function cannotStart(reason) {
    const choice = await vscode.window.showErrorMessage(
        `Simple Kinsmith: ${reason}. Install kinsmith on your PATH, or set "kinsmith.path" to ` +
            'the program.',
        'Open the Setting');
    if (choice)
        await vscode.commands.executeCommand('workbench.action.openSettings', 'kinsmith.path');
}

async function start() {
    const name = setting();
    const command = findProgram(name);
    if (!command) {
        void cannotStart(`there is no program "${name}" to run as the language server`);
        return;
    }
    // Spoken to on standard input and output. No transport is named, since the client then
    // passes an argument of its own (--stdio) that kinsmith lsp does not take.
    const starting = new LanguageClient('kinsmith', 'Simple Kinsmith',
                                        { command, args: ['lsp'] },
                                        { documentSelector: [{ language: 'kinsmith' }] });
    client = starting;
    try {
        await starting.start();
    } catch (error) {
        if (client === starting)
            client = undefined;
        void cannotStart(`"${command} lsp" did not start (${error?.message ?? error})`);
    }
}

async function stop() {
    const running = client;
    client = undefined;
    if (running?.needsStop())
        await running.stop();
}

async function restart() {
    await stop();
    await start();
}

async function activate(context) {
    context.subscriptions.push(
        vscode.commands.registerCommand('kinsmith.restartServer', restart),
        vscode.workspace.onDidChangeConfiguration((event) => {
            if (event.affectsConfiguration('kinsmith.path'))
                return restart();
            return undefined;
        }),
        { dispose: () => stop() });
    await start();
}

function deactivate() {
    return stop();
}

module.exports = { activate, deactivate };
