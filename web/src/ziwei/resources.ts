export { ZIWEI_RESOURCES, registerZiweiNamespace } from '../reports/ziweiResources';
