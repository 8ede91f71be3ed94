// The page designer's parse5 peer.  "--serialize": the page on standard
// input parsed and serialized again, to standard output.  "--dump" files:
// each file's tree as one line per node ("#file <name>" before each), text
// and comments as JSON strings, elements with their attributes.  With
// "--loose" instead, text outside pre, textarea, script and style has its
// whitespace runs made one blank, the blank after a hyphen dropped and its
// ends trimmed, and whitespace-only text is left out: the tree as a
// formatter may change it (it breaks lines at blanks and after hyphens).
'use strict';
const fs = require('fs');
const parse5 = require('parse5');

const raw = new Set(['pre', 'textarea', 'script', 'style']);

function dump(node, depth, out, loose, inRaw) {
    const pad = '  '.repeat(depth);
    for (const child of node.childNodes || []) {
        switch (child.nodeName) {
        case '#text': {
            const text = loose && !inRaw ? child.value.replace(/\s+/g, ' ').replace(/- /g, '-').trim() : child.value;
            if (text !== '') out.push(pad + JSON.stringify(text));
            break;
        }
        case '#comment': out.push(pad + '<!--' + JSON.stringify(child.data) + '-->'); break;
        case '#documentType': out.push(pad + '<!DOCTYPE ' + child.name + '>'); break;
        default: {
            const attrs = child.attrs.map(a => ' ' + a.name + '=' + JSON.stringify(a.value));
            out.push(pad + '<' + child.tagName + attrs.join('') + '>');
            dump(child.tagName === 'template' ? child.content : child, depth + 1, out, loose, inRaw || raw.has(child.tagName));
        }
        }
    }
}

const args = process.argv.slice(2);
if (args[0] === '--serialize') {
    process.stdout.write(parse5.serialize(parse5.parse(fs.readFileSync(0, 'utf8'))));
} else if (args[0] === '--dump' || args[0] === '--loose') {
    for (const file of args.slice(1)) {
        const out = [];
        dump(parse5.parse(fs.readFileSync(file, 'utf8')), 0, out, args[0] === '--loose', false);
        process.stdout.write('#file ' + file + '\n' + out.join('\n') + '\n');
    }
}
