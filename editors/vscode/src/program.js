// Where the kinsmith program is: a name with a "/" (or, on Windows, "\") as it stands, any
// other name in the folders of PATH, as the system looks it up, but for an empty entry: it
// stands for the current folder, which may be a workspace of anyone's. Kept apart from the
// extension, which needs VS Code, so that a plain Node test runs it.
'use strict';

const fs = require('fs');
const path = require('path');

function isProgram(file) {
    try {
        return fs.statSync(file).isFile() &&
               (process.platform === 'win32' || (fs.accessSync(file, fs.constants.X_OK), true));
    } catch {
        return false;
    }
}

// The program's path, or undefined when there is none of that name.
function findProgram(name, environment = process.env) {
    if (name.includes('/') || (process.platform === 'win32' && name.includes('\\')))
        return isProgram(name) ? name : undefined;
    const extensions = process.platform === 'win32'
        ? ['', ...(environment.PATHEXT ?? '.EXE;.CMD;.BAT;.COM').split(';')]
        : [''];
    for (const folder of (environment.PATH ?? '').split(path.delimiter)) {
        if (folder === '')
            continue;
        for (const extension of extensions) {
            const file = path.join(folder, name + extension);
            if (isProgram(file))
                return file;
        }
    }
    return undefined;
}

module.exports = { findProgram };
