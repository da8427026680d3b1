import 'fake-indexeddb/auto';
import { configure } from '@testing-library/dom';

// The default 1 s wait of findBy/waitFor is too short on a loaded two-core
// machine, where key derivations and IndexedDB reads share the cores with the
// other test worker: a slow run must not read as a fault.
configure({ asyncUtilTimeout: 5000 });
