export * from './labels';
export * from './jobVocabulary';
export * from './jobProgress';
export * from './jobForms';
